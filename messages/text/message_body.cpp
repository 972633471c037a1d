/*
 * Prepares a message for reading in two stages. The first walks the raw lines once, gathers header
 * fields from them, marks control lines, drops what the view settings hide and then translates the
 * character set. The second expands tabs, sorts the remaining lines by kind and wraps them into
 * display lines, relying on the control line marks left by the first. Display lines point into the
 * body's strings, so the body must not change while a layout is in use. The width functions supply
 * the wrap width for the second stage.
 */
#include "messages/text/message_body.h"

#include <algorithm>
#include <string_view>

#include "config/charset/translation.h"
#include "foundation/text_utils.h"
#include "messages/text/quote_rules.h"
#include "messages/text/wrap_rule.h"
#include "msgbase/control_lines.h"

namespace {

constexpr size_t kTabStop = 8;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// The value after a name: leading blanks (and, for some kludges, colons)
// skipped, cut at the first CR or LF and at limit characters.
std::string valueAfter(std::string_view line, size_t nameLength, size_t limit, bool skipColons = false) {
    // With skipColons, REPLYADDR after its control byte and a name length of 10, the rest ": joe"
    // gives "joe".
    std::string_view rest = line.substr(nameLength);
    while (!rest.empty() && (rest.front() == ' ' || (skipColons && rest.front() == ':'))) rest.remove_prefix(1);
    const size_t end = rest.find_first_of("\r\n");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    return cutTo(rest, limit);
}

// The area tag of an AREA line: the word after the colon.
std::string areaWord(std::string_view line, size_t nameLength) {
    std::string_view rest = skipBlanks(line.substr(nameLength));
    const size_t end = rest.find_first_of(" \t\r\n");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    return cutTo(rest, kShownAreaLimit);
}

void captureRfcHeader(std::string_view line, MsgHeader& header) {
    struct Field {
        std::string_view name;
        std::string DerivedFields::*member;
    };
    // Names match without regard to case, and a repeated field replaces the earlier value.
    static constexpr Field kFields[] = {{"From:", &DerivedFields::rfcFrom},
                                        {"Sender:", &DerivedFields::rfcSender},
                                        {"Reply-To:", &DerivedFields::rfcReplyTo},
                                        {"Message-Id:", &DerivedFields::rfcMessageId}};
    for (const Field& f : kFields)
        if (startsWithNoCase(line, f.name)) {
            header.derived.*f.member = valueAfter(line, f.name.size(), kIdLimit);
            return;
        }
    constexpr std::string_view kReferences = "References:";
    if (startsWithNoCase(line, kReferences)) {
        std::string_view rest = line.substr(kReferences.size());
        size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
            size_t j = i;
            while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t' && rest[j] != '\r' && rest[j] != '\n') ++j;
            // Each blank-separated word becomes one reference, so "<a> <b>" adds two. The test
            // keeps blanks at the end of the line from adding an empty one.
            if (j > i) header.derived.references.emplace_back(rest.substr(i, j - i));
            if (j < rest.size() && (rest[j] == '\r' || rest[j] == '\n')) break;
            i = j;
        }
    }
}

void captureKludges(std::string_view line, bool firstLine, MsgHeader& header, std::string& shownArea) {
    // Without the control byte, an AREA line counts only as the first line of the message; further
    // down it is ordinary text.
    if (firstLine && line.starts_with("AREA:")) shownArea = areaWord(line, 5);
    if (line.empty() || line[0] != '\x01') return;
    // The literal is split because A is a hex digit: written in one piece, the escape would take
    // it in as part of the character code.
    if (line.starts_with("\x01" "AREA:")) shownArea = areaWord(line, 6);
    else if (line.starts_with("\x01" "REPLY:")) header.derived.replyId = valueAfter(line, 7, kIdLimit);
    else if (line.starts_with("\x01" "MSGID:")) header.derived.msgId = valueAfter(line, 7, kIdLimit);
    else if (std::optional<std::string> charset = charsetOfLine(line)) header.derived.charset = std::move(*charset);
    else if (line.starts_with("\x01" "REPLYADDR")) header.derived.rfcReplyTo = valueAfter(line, 10, kIdLimit, true);
    else if (line.starts_with("\x01" "REPLYTO")) header.derived.rfcSender = valueAfter(line, 8, kIdLimit, true);
}

void expandTabs(std::string& text) {
    if (text.find('\t') == std::string::npos) return;
    std::string out;
    out.reserve(text.size() + kTabStop);
    for (char c : text) {
        // Fills up to the next multiple of 8, counted in the expanded text: after 3 characters a
        // tab gives 5 blanks, after 8 it gives 8.
        if (c == '\t') out.append(kTabStop - out.size() % kTabStop, ' ');
        else out.push_back(c);
    }
    text.swap(out);
}

// The first match wins: a line with a configured prefix is hidden even if it starts with the
// control byte, and the quote test sees just what is left.
int lineKind(const TextLine& line, const Settings& settings) {
    if (isKludgePrefix(settings, line.text)) return LineHidden;
    if (line.kludge || (!line.text.empty() && line.text[0] == '\x01')) return LineKludge;
    if (isQuoteLine(line.text)) return LineQuote;
    return LineNormal;
}

}  // namespace

void prepareBody(MsgHeader& header, const BodyContext& context, std::string& shownArea) {
    header.derived = DerivedFields{};
    shownArea.clear();

    const bool gateway = context.areaKind == KindEmail || context.areaKind == KindNews;
    // Set before the loop so that a charset line in the message can replace the default.
    header.derived.charset = defaultCharsetOf(context.areaKind);
    bool inRfcHeader = gateway;

    bool first = true;
    for (auto it = header.bodyLines.begin(); it != header.bodyLines.end();) {
        TextLine& line = *it;
        std::string_view text(line.text);
        // The first empty line ends the RFC header and is itself already body text, so it is not
        // marked as a kludge.
        if (inRfcHeader && !text.empty() && text[0] == '\n') inRfcHeader = false;
        const bool kludge = (!text.empty() && text[0] == '\x01') || inRfcHeader;
        line.kludge = kludge;

        if (inRfcHeader) captureRfcHeader(text, header);
        else if (!gateway && text.starts_with("\x01" "RFC-From:")) header.derived.rfcFrom = valueAfter(text, 10, kIdLimit);
        // Captured before the removal below, so hidden lines still supply their values. The view
        // in text is dead once the line is erased.
        captureKludges(text, first, header, shownArea);
        applyControlLine(text, header, context.settings.primaryAddress);
        first = false;

        const bool remove = (kludge && !context.view.viewKludge) ||
                            (!context.view.viewHidden && isKludgePrefix(context.settings, text)) ||
                            (!context.view.viewQuote && isQuoteLine(text));
        if (remove) it = header.bodyLines.erase(it);
        else ++it;
    }

    // Waits for the end of the loop because the line naming the character set may come after text
    // it applies to.
    if (context.maps && !header.derived.charset.empty()) translateIncoming(*context.maps, header.derived.charset, header);
}

DisplayLayout buildDisplayLines(TextLines& body, const Settings& settings, size_t wrapWidth, int paneHeight) {
    DisplayLayout layout;
    long total = 0, quoted = 0;
    for (TextLine& line : body) {
        // Has to come before wrapping: it can reallocate the string, and the display lines store
        // pointers into it.
        expandTabs(line.text);
        const int kind = lineKind(line, settings);
        // Hidden and kludge lines stay out of the quote percentage.
        if (kind == LineNormal || kind == LineQuote) {
            total += long(line.text.size());
            if (kind == LineQuote) quoted += long(line.text.size());
        }
        const size_t prefix = kind == LineQuote ? quotePrefixLength(line.text) : 0;
        const int level = kind == LineQuote ? quoteLevel(line.text, prefix) : 0;
        const std::string_view text(line.text);
        bool firstSegment = true;
        // Continuations of a quote line are shown indented by its prefix.
        const size_t laterWidth = wrapWidth > prefix + 2 ? wrapWidth - prefix : 2;
        // With a wrap width of 79 and a prefix of 5, the first segment may take 79 characters and
        // later ones 74, which end at the same column once indented.
        wrapLine(text, wrapWidth, laterWidth, [&](WrapSegment segment) {
            size_t length = segment.length;
            while (length > 1 && text[segment.offset + length - 1] == ' ') --length;
            DisplayLine shown;
            shown.text = line.text.data() + segment.offset;
            shown.kind = kind;
            shown.length = int(length);
            // The first segment contains the prefix in its own text, so only the later ones need
            // the indent and the level.
            if (!firstSegment && kind == LineQuote) {
                shown.quoteIndent = int(prefix);
                shown.quoteLevel = level;
            }
            firstSegment = false;
            layout.lines.push_back(shown);
        });
    }
    layout.maxTop = int(layout.lines.size()) - paneHeight + 1;
    if (layout.maxTop < 0) layout.maxTop = 0;
    layout.quotePercent = total == 0 ? 0 : int(quoted * 100 / total);
    return layout;
}

size_t wrapWidthFor(int32_t dispMargin, int screenColumns) {
    // On 80 columns a margin of 60 gives 60, 0 gives 80 and -1 gives 79.
    long width = dispMargin > 0 ? dispMargin : long(screenColumns) + dispMargin;
    return width < 2 ? 2 : size_t(width);
}

size_t readerWrapWidth(const AreaSettings& view, int paneColumns) {
    // An indent of 1 means no shift. With 80 columns, an indent of 3, a page bar and hard return
    // marks, 80 - 2 - 1 - 1 leaves 76, which also caps a wider margin.
    long room = long(paneColumns) - (std::max(view.dispIndent, 1) - 1);
    if (view.dispPageBar) --room;
    if (view.dispHardCr) --room;
    const size_t margin = wrapWidthFor(view.dispMarginFromWidth.value_or(view.dispMargin), paneColumns);
    return room < 2 ? 2 : std::min(margin, size_t(room));
}
