// Typing in the editor against a bare rewrap of the same text.
//
// 1. One key at the start of a soft-wrapped paragraph of 10 000 lines: every
//    tenth key or so pushes a word down through the whole paragraph. The cost
//    per key is set against one bare reflow that carries a word through the
//    same paragraph, with and without 10 000 more lines after it.
// 2. One key at the end of a message of 10 000 lines (short paragraphs)
//    against the same message of 1 000 lines: the cost must not grow with the
//    lines before the cursor.
//
//   bench_editor_typing [lines]

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/support/bench_support.h"
#include "messages/editor/edit_buffer.h"
#include "messages/text/reflow.h"

namespace {

constexpr size_t kMargin = 78;
constexpr int kKeys = 200;

// A paragraph of `lines` soft lines of seven words (70 characters), the last
// one hard; then `after` short lines of their own.
EditLines body(size_t lines, size_t after) {
    EditLines out;
    const std::string words = "alpha123 bravo1234 charlie12 delta1234 echo12345 foxtrot12 golf12345 ";
    for (size_t i = 0; i < lines; ++i) out.push_back(makeEditLine(words));
    out.back().text += '\n';
    for (size_t i = 0; i < after; ++i) out.push_back(makeEditLine("a short line of its own\n"));
    return out;
}

// Seconds per key for kKeys characters typed at line `line`, column 1 (or at
// the end of the line when atEnd); making the text is not timed.
double perKey(size_t lines, size_t after, size_t line, bool atEnd) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        EditLines text = body(lines, after);
        EditLines clipboard;
        EditBuffer buffer(text, clipboard, {kMargin, 79, nullptr});
        buffer.gotoLine(line);
        if (atEnd) buffer.lineEnd();
        best = std::min(best, bench::bestOf(1, [&] {
            for (int k = 0; k < kKeys; ++k) buffer.typeChar(k % 9 == 8 ? ' ' : char('a' + k % 26));
        }));
    }
    return best / kKeys;
}

// Seconds of one reflow carrying a word from the first line through the
// paragraph; the first carry (which grows every line's storage) is not timed,
// as typing pays it once too.
double bareReflow(size_t lines, size_t after) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        EditLines text = body(lines, after);
        text.front().text.insert(0, "xxxxxxxxx ");
        reflow(text, text.begin(), kMargin);
        text.front().text.insert(0, "yyyyyyyyy ");
        best = std::min(best, bench::bestOf(1, [&] { reflow(text, text.begin(), kMargin); }));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t lines = argc > 1 ? size_t(std::atol(argv[1])) : 10000;
    std::printf("typing %d keys, margin %zu\n\n", kKeys, kMargin);

    const double reflowAlone = bareReflow(lines, 0);
    const double atStart = perKey(lines, 0, 1, false);
    const double atStartMore = perKey(lines, lines, 1, false);
    std::printf("paragraph of %zu soft lines, a key at its start:\n", lines);
    std::printf("  bare reflow through it      %10.1f us\n", reflowAlone * 1e6);
    std::printf("  per key                     %10.1f us   ratio to the reflow %.2f\n", atStart * 1e6,
                atStart / reflowAlone);
    std::printf("  per key, %zu lines after   %10.1f us   ratio to no lines after %.2f\n", lines,
                atStartMore * 1e6, atStartMore / atStart);

    const size_t small = lines / 10;
    const double endSmall = perKey(1, small, small + 1, true);
    const double endLarge = perKey(1, lines, lines + 1, true);
    const double reflowLast = bench::bestOf(5, [&] {
        EditLines text{makeEditLine("a short line of its own\n")};
        for (int k = 0; k < kKeys; ++k) reflow(text, text.begin(), kMargin);
    }) / kKeys;
    std::printf("\nmessage of short lines, a key at its end:\n");
    std::printf("  bare reflow of the last line %9.3f us\n", reflowLast * 1e6);
    std::printf("  per key, %6zu lines        %9.3f us   ratio to the reflow %.2f\n", small + 1, endSmall * 1e6,
                endSmall / reflowLast);
    std::printf("  per key, %6zu lines        %9.3f us   ratio to %zu lines %.2f\n", lines + 1, endLarge * 1e6,
                small + 1, endLarge / endSmall);
    return 0;
}
