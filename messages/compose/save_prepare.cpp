/*
 * Turns a composed text into the one that gets written, and fills the recipient and area lists the
 * writer loops over. prepareForSaving runs a fixed series of passes over one list of lines, each
 * editing it in place and recording its results in SaveMessage. Lines are cleaned before the copy
 * and crosspost lines are read, emptiness is judged after those are gone, and notes go in before
 * the translation. An iterator to the origin line is held across the passes, which works because
 * erasing or moving other list nodes leaves it valid.
 */
#include "messages/compose/save_prepare.h"

#include "config/area_settings.h"
#include "config/area_table.h"
#include "config/charset/translation.h"
#include "config/settings.h"
#include "foundation/text_utils.h"
#include "messages/compose/carbon_copies.h"
#include "messages/compose/crossposts.h"
#include "messages/text/wrap_rule.h"

namespace {

constexpr size_t kOriginWidth = 255;

// The \x01 stands in a literal of its own because a hex escape takes in every hex digit after it:
// "\x01FMPT" would swallow the F. Matching is by exact case, and entries ending in a blank need
// that blank in the line.
constexpr std::string_view kOwnControlPrefixes[] = {
    "\x01" "MSGID:", "\x01" "REPLY:", "\x01" "PID:",   "\x01" "INTL ",    "\x01" "FMPT ",
    "\x01" "TOPT ",  "\x01" "FLAGS ", "\x01" "CHRS:",  "\x01" "CHARSET:", "\x01" "X-Newsreader:",
    // Written afresh with every save as well; an old one would make two.
    "\x01" "TZUTC ",
};

constexpr std::string_view kOwnRfcPrefixes[] = {
    "From:", "Newsgroups:", "Subject:", "Date:", "Message-ID:", "References:", "Organization:", "X-Newsreader:",
};

bool isEmptyLine(const TextLine& line) { return line.text == "\n" || line.text.empty(); }
bool isOriginLine(const std::string& text) {
    return text.size() >= 10 && equalsNoCase(std::string_view(text).substr(0, 10), " * Origin:");
}

// Cuts each line at its first line feed and strips the blanks before it. Lines without a line feed
// are soft and continue in the next one, so their trailing blanks stay; without them two words
// would run together.
void trimHardLines(TextLines& text) {
    for (TextLine& line : text) {
        const size_t feed = line.text.find('\n');
        if (feed == std::string::npos) continue;
        line.text.resize(feed);
        trimRight(line.text);
        line.text.push_back('\n');
    }
}

// The last origin line with the soft lines that continue it, joined and
// wrapped again at 255 columns; the iterator of its first line, or end.
TextLines::iterator joinOrigin(TextLines& text) {
    auto origin = text.end();
    for (auto it = text.begin(); it != text.end(); ++it)
        if (isOriginLine(it->text)) origin = it;
    if (origin == text.end()) return origin;
    std::string joined = origin->text;
    auto next = std::next(origin);
    // A soft line has no line feed at its end, so lines are pulled in until one brings it. If the
    // text runs out first, the line feed is added below.
    while (!joined.empty() && joined.back() != '\n' && next != text.end()) {
        joined += next->text;
        next = text.erase(next);
    }
    if (joined.empty() || joined.back() != '\n') joined.push_back('\n');
    std::vector<std::string> pieces;
    wrapLine(joined, kOriginWidth, [&](WrapSegment s) { pieces.push_back(joined.substr(s.offset, s.length)); });
    // The first piece reuses the existing node, so the returned iterator still points to the start
    // of the origin line; further pieces go in right behind it.
    origin->text = pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i) text.insert(next, TextLine{pieces[i]});
    return origin;
}

// Removes known header lines up to the first empty line, where the header block ends. That empty
// line goes only if nothing unknown was met; otherwise it stays to separate the remaining lines
// from the body.
void removeRfcBlock(TextLines& text) {
    bool allKnown = true;
    for (auto it = text.begin(); it != text.end();) {
        if (isEmptyLine(*it)) {
            if (allKnown) text.erase(it);
            return;
        }
        if (isOwnRfcLine(it->text)) {
            it = text.erase(it);
        } else {
            allKnown = false;
            ++it;
        }
    }
}

// Puts the header's recipient and the target area at position 0 of their lists. translateForExport
// and writeMessage treat those first entries specially, so copies may only be appended behind
// them. Clearing first keeps a repeated call from doubling the entries.
void addTargetLists(const SaveContext& context, SaveMessage& message) {
    message.recipients.clear();
    message.areas.clear();
    message.recipients.push_back(SaveRecipient{message.header.to, message.header.dest, false});
    const AreaDef& target = context.areas[size_t(message.targetArea)];
    message.areas.push_back(SaveArea{upperCopy(target.tag), message.targetArea, false});
}

void expandCarbonCopies(SaveContext& context, const AreaDef& area, TextLines& text, SaveMessage& message) {
    bool asked = false;
    for (auto it = text.begin(); it != text.end();) {
        if (!isCcLine(it->text)) {
            ++it;
            continue;
        }
        if (!asked) {
            message.ccMode = context.interaction.chooseCcMode();
            asked = true;
        }
        // Cancelling leaves this line and the later ones in the text, with no recipients added.
        if (message.ccMode == CcCancelled) return;
        // Drops the three characters of the "CC:" mark. rest is a view into the line, so it has to
        // be used before the line is erased below.
        std::string_view rest = std::string_view(it->text).substr(3);
        if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
        addCcRecipients(rest, area.address, message.recipients);
        if (message.ccMode == CcKeepLine) ++it;
        else it = text.erase(it);
    }
}

int crosspostModeOf(SaveContext& context) {
    switch (context.settings.crossPostList) {
        case CrossPostYes: return CrossWithNotes;
        case CrossPostNo: return CrossKeepLine;
        default: {
            const int chosen = context.interaction.chooseCrosspostMode();
            // An answer that is none of the known modes counts as CrossWithNotes.
            return chosen == CrossKeepLine || chosen == CrossNone ? chosen : CrossWithNotes;
        }
    }
}

void expandCrossposts(SaveContext& context, TextLines& text, SaveMessage& message) {
    bool decided = false;
    for (auto it = text.begin(); it != text.end();) {
        if (!isCrosspostLine(it->text)) {
            ++it;
            continue;
        }
        if (!decided) {
            message.crossMode = crosspostModeOf(context);
            decided = true;
        }
        // With CrossNone the line stays as plain text and adds no area; with CrossKeepLine it
        // stays too, but its areas are added.
        if (message.crossMode != CrossNone) {
            std::string_view rest = std::string_view(it->text).substr(3);
            if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
            addCrosspostAreas(rest, context.areas, context.interaction, message.areas);
        }
        if (message.crossMode == CrossWithNotes) it = text.erase(it);
        else ++it;
    }
}

// The outgoing translation into XLATEXPORT, names and subject of the header
// and of the copies included; without a map the character set is cleared.
void translateForExport(const SaveContext& context, const AreaDef& area, TextLines& text, SaveMessage& message) {
    const std::string& setName = areaSettingsOf(area, context.settings).xlatExport;
    // Stands in when the context has no maps. It is declared out here because maps may refer to it
    // until the end of the function.
    CharMaps ownPageOnly;
    ownPageOnly.codePage = context.settings.codePage;
    const CharMaps& maps = context.charMaps ? *context.charMaps : ownPageOnly;
    Translation translation = Translation::none();
    std::string chrs;
    if (!selectOutgoing(maps, setName, chrs, translation)) {
        message.header.derived.charset.clear();
        return;
    }
    message.header.derived.charset = chrs;
    // Gathers header fields and body in one object for applyToMessage. The text is moved in, so it
    // has to be moved back afterwards; the early return above happens before the move and leaves
    // it untouched.
    struct Outgoing {
        std::string from, to, subject;
        TextLines bodyLines;
    } outgoing{message.header.from, message.header.to, message.header.subject, std::move(text)};
    applyToMessage(translation, outgoing);
    message.header.from = outgoing.from;
    message.header.to = outgoing.to;
    message.header.subject = outgoing.subject;
    text = std::move(outgoing.bodyLines);
    // Starts at 1 because the first recipient is the header's own, whose name was translated as
    // outgoing.to and is copied over below. Translating it here as well would apply the map
    // separately to the same name.
    for (size_t i = 1; i < message.recipients.size(); ++i)
        translation.apply(message.recipients[i].name, kTranslateNameLimit);
    if (!message.recipients.empty()) message.recipients.front().name = message.header.to;
}

}  // namespace

bool isOwnControlLine(std::string_view line) {
    for (std::string_view prefix : kOwnControlPrefixes)
        if (line.substr(0, prefix.size()) == prefix) return true;
    return false;
}

bool isOwnRfcLine(std::string_view line) {
    for (std::string_view prefix : kOwnRfcPrefixes)
        if (line.substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::optional<TextLines> prepareForSaving(SaveContext& context, TextLines text, SaveMessage& message) {
    if (message.targetArea < 0 || size_t(message.targetArea) >= context.areas.size()) return std::nullopt;
    const AreaDef& area = context.areas[size_t(message.targetArea)];
    const int kind = area.kind();
    addTargetLists(context, message);
    message.ccMode = CcCancelled;
    message.crossMode = CrossWithNotes;

    trimHardLines(text);
    // Runs after the trimming, since joining depends on which lines end in a line feed. Outside
    // echomail the iterator is end, which makes the later origin steps do nothing.
    auto origin = kind == KindEcho ? joinOrigin(text) : text.end();
    for (auto it = text.begin(); it != text.end();) {
        if (it != origin && isOwnControlLine(it->text)) it = text.erase(it);
        else ++it;
    }
    if (kind == KindEmail || kind == KindNews) removeRfcBlock(text);
    if (kind == KindNet) expandCarbonCopies(context, area, text, message);
    expandCrossposts(context, text, message);

    bool empty = true;
    for (const TextLine& line : text)
        if (!isEmptyLine(line) && line.text.find_first_not_of(" \t\n") != std::string::npos) empty = false;
    // A text that held nothing but copy or crosspost lines ends here. Testing after the notes were
    // added would let such a message through, as the notes count as text.
    if (empty) return std::nullopt;
    // applyOriginAddress looks for the origin line only at the end of the text, so it is moved
    // behind whatever follows it.
    if (origin != text.end() && std::next(origin) != text.end()) text.splice(text.end(), text, origin);

    TextLines front = ccNoteLines(message.ccMode, message.recipients, areaSettingsOf(area, context.settings).editQuoteMargin);
    // The list holds the target area from the start, so only a second entry means there is a
    // crosspost to mention.
    if (message.crossMode == CrossWithNotes && message.areas.size() > 1) front.splice(front.end(), crosspostNoteLines(message.areas));
    text.splice(text.begin(), front);

    // Comes last so that the notes just put in front are translated along with the body.
    translateForExport(context, area, text, message);
    return text;
}
