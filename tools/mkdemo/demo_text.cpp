/*
 * Converts UTF-8 text to the bytes of a message's character set, one code point at a time. The
 * CHRS value first selects a target and, for some names, a code page; then each character is
 * copied, mapped or replaced by a question mark. Malformed input or an unknown set ends the
 * conversion with false.
 */
#include "tools/mkdemo/demo_text.h"

#include "foundation/text_utils.h"
#include "foundation/code_pages.h"

namespace {

// Next code point of UTF-8 text; false for a malformed sequence.
bool nextCodePoint(std::string_view text, size_t& pos, char32_t& out) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // sequence. For C3 A9 one byte follows, and 3 shifted left by 6 plus 0x29 gives U+00E9.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || pos + size_t(extra) >= text.size()) return false;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i <= extra; ++i) {
        unsigned char k = static_cast<unsigned char>(text[pos + size_t(i)]);
        if ((k & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (k & 0x3F);
    }
    pos += size_t(extra) + 1;
    out = cp;
    return true;
}

enum class Target { Latin1, CodePage, Utf8, Unknown };

// Changes codePage only when the set names its own page, such as CP866; otherwise the caller's
// value stays in force.
Target targetOf(std::string_view chrs, int& codePage) {
    std::string name = firstWord(chrs);
    if (name.empty() || equalsNoCase(name.substr(0, 5), "IBMPC")) return Target::CodePage;
    if (equalsNoCase(name, "LATIN-1")) return Target::Latin1;
    if (equalsNoCase(name, "UTF-8")) return Target::Utf8;
    if (equalsNoCase(name, "CP437")) codePage = 437;
    else if (equalsNoCase(name, "CP850")) codePage = 850;
    else if (equalsNoCase(name, "CP866")) codePage = 866;
    else return Target::Unknown;
    return Target::CodePage;
}

}  // namespace

bool encodeForCharset(std::string_view utf8, std::string_view chrs, int codePage, std::string& out) {
    out.clear();
    Target target = targetOf(chrs, codePage);
    if (target == Target::Unknown) return false;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t start = pos;
        char32_t cp;
        if (!nextCodePoint(utf8, pos, cp)) return false;
        if (target == Target::Utf8) {
            out.append(utf8.substr(start, pos - start));
        } else if (cp < 0x80) {
            out += char(cp);
        } else if (target == Target::Latin1) {
            // The first 256 code points equal the Latin-1 bytes, so no table is needed.
            out += cp < 0x100 ? char(cp) : '?';
        } else {
            int byte = unicodeToCodePage(cp, codePage);
            out += byte >= 0 ? char(byte) : '?';
        }
    }
    return true;
}
