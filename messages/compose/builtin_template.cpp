/*
 * Supplies a complete message template from a fixed table, converted for the code page in use.
 * Each line is copied and its one special letter replaced, so the table itself stays unchanged.
 */
#include "messages/compose/builtin_template.h"

#include <array>
#include <string_view>

#include "foundation/code_pages.h"
#include "foundation/text_utils.h"

namespace {

// Written in code page 437, whose 0x84 is 'ä'.
constexpr char kUmlautA437 = '\x84';

// The size must match the number of lines: too many do not compile, too few leave empty lines at
// the end. A hex escape takes in every hex digit after it; "\x84" ends properly here because 'n'
// is not one.
constexpr std::array<std::string_view, 31> kLines{{
    "@moved* Reply auf eine Mail in @oecho (@odesc)",
    "@moved",
    "@changed* Ge\x84ndert von @cname (@caddr), @cdate @ctime.",
    "@changed",
    "@replyReply auf eine Mail vom @odate @otime, von @oname an @dname.",
    "@reply",
    "@quoted@odate @otime, @oname schrieb an @dname:",
    "@quoted",
    "@comment@odate @otime, @oname schrieb an @dname:",
    "@comment",
    "Hallo @tfname.",
    "",
    "@position",
    "@quoted@quote",
    "@quoted",
    "@comment@quote",
    "@comment",
    "",
    "@forward* Weitergeleitet aus @oecho von @cname (@caddr).",
    "@forward* Original von: @oname (@oaddr), @odate @otime.",
    "@forward* Original an : @dname.",
    "@forward",
    "@forward@message",
    "@forward",
    "Servus, @cfname",
    "",
    "@tagline",
    "@net--- @longpid",
    "@echo--- @longpid",
    "@local--- @longpid",
    "@echo * Origin: @origin (@caddr)",
}};

std::string umlautFor(int codePage) {
    // Goes from page 437 through Unicode to the wanted page. The uint8_t cast matters where char
    // is signed, as the index would be negative. A negative result means the page lacks the
    // letter.
    const int byte = unicodeToCodePage(codePageToUnicode(437)[uint8_t(kUmlautA437)], codePage);
    return byte < 0 ? std::string("ae") : std::string(1, char(byte));
}

}  // namespace

std::vector<std::string> builtinTemplate(int codePage) {
    const std::string umlaut = umlautFor(codePage);
    std::vector<std::string> lines;
    lines.reserve(kLines.size());
    for (std::string_view line : kLines) {
        std::string text(line);
        replaceAll(text, std::string_view(&kUmlautA437, 1), umlaut);
        lines.push_back(std::move(text));
    }
    return lines;
}
