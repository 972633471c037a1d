// How much translating a message costs next to merely copying its lines:
// a level-2 map (with two-character expansions) and UTF-8 decoding, each over
// 20 000 messages of 40 lines. Prints ratios; the cost should stay a small
// multiple of the copy, whatever the message size.

#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "config/charset/translation.h"

namespace {

struct Line {
    std::string text;
};
struct Message {
    std::string from, to, subject;
    std::list<Line> bodyLines;
};

// Best of three passes over copies of the messages.
template <typename Work>
double timeIt(const std::vector<Message>& messages, Work work) {
    size_t total = 0;
    double elapsed = bench::bestOf(3, [&] {
        for (const Message& original : messages) {
            Message copy = original;
            work(copy);
            for (const Line& line : copy.bodyLines) total += line.text.size();
        }
    });
    if (total == 0) std::puts("(nothing translated)");
    return elapsed;
}

std::vector<Message> makeMessages(const std::string& line) {
    Message message{"Sender Name", "Recipient Name", "A subject of moderate length", {}};
    for (int i = 0; i < 40; ++i) message.bodyLines.push_back({line});
    return std::vector<Message>(20000, message);
}

}  // namespace

int main() {
    CharMap map;
    map.level = 2;
    map.sourceName = "BENCH";
    map.targetName = "IBMPC";
    for (size_t i = 0; i < kMapPairCount; ++i) map.setPair(i, 0, uint8_t(128 + (i + 1) % 128));
    map.setPair(0xE1 - 128, 's', 's');
    CharMaps maps;
    maps.readLevel2.push_back(map);

    // Mixed 8-bit text with one expansion in twelve characters.
    std::string eightBit;
    for (int i = 0; i < 72; ++i) eightBit += i % 12 == 0 ? '\xe1' : i % 3 == 0 ? char(0x80 + i) : 'a';
    eightBit += '\n';
    // Cyrillic and German UTF-8, as much text per line.
    std::string utf8;
    while (utf8.size() < 72) utf8 += "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 Gr\xc3\xbc\xc3\x9f" "e ";
    utf8 += '\n';

    auto mapped = makeMessages(eightBit);
    auto decoded = makeMessages(utf8);
    double copyMapped = timeIt(mapped, [](Message&) {});
    double withMap = timeIt(mapped, [&](Message& m) { translateIncoming(maps, "BENCH 2", m); });
    double copyDecoded = timeIt(decoded, [](Message&) {});
    maps.codePage = 866;
    double withUtf8 = timeIt(decoded, [&](Message& m) { translateIncoming(maps, "UTF-8 4", m); });

    std::printf("level-2 map with expansions: %.2f x copying the messages\n", withMap / copyMapped);
    std::printf("UTF-8 into CP866:            %.2f x copying the messages\n", withUtf8 / copyDecoded);
    return 0;
}
