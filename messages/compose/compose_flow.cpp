/*
 * Takes a reader command all the way to a message written in a base. prepareComposition works out
 * the areas, parties, subject and quoted text; compose then runs the header dialog, builds the
 * starting text, loops over the editor and hands the lines to saving. The Composition carries the
 * state between these steps: dialogs change it in place, and fillHeaderFromComposition copies it
 * into the message header, again after a header dialog opened from the editor. The answered
 * netmail is deleted last, once something has been written.
 */
#include "messages/compose/compose_flow.h"

#include <ctime>
#include <memory>

#include "config/area_settings.h"
#include "config/area_table.h"
#include "config/reporter.h"
#include "foundation/text_utils.h"
#include "messages/compose/origin_choice.h"
#include "messages/compose/quote_text.h"
#include "messages/compose/save_prepare.h"
#include "messages/compose/save_write.h"
#include "messages/compose/template_build.h"
#include "msgbase/control_lines.h"
#include "msgbase/base_settings.h"
#include "msgbase/header_dates.h"
#include "msgbase/open_area_base.h"

namespace {

// The kinds that ask for the target area and that carry the body over as forwarded text when no
// quoting kind is set with them.
constexpr uint32_t kMovingKinds = ComposeForward | ComposeMoved;

// The prefix is ten characters long including its leading blank, so a line starting with "*
// Origin:" does not match.
bool isOriginLine(std::string_view text) {
    return text.size() >= 10 && equalsNoCase(text.substr(0, 10), " * Origin:");
}

// An empty string stands for "no address", which fillHeaderFromComposition reads back as its cue
// for a default. The point is not looked at, so an address with nothing but a point also counts as
// none.
std::string addressText(const FtnAddress& address) {
    return address.zone == 0 && address.net == 0 && address.node == 0 ? std::string() : formatAddressDomain(address);
}

// The answered fields keep their defaults when no message is answered. Names, addresses and
// subject of the new message are filled in later by prepareComposition.
void fillVars(ComposeEnvironment& env, Composition& c, const ComposeRequest& request, const AreaDef& current,
              const AreaDef& target, const DateTime& now) {
    const Settings& settings = env.save.settings;
    TemplateVars& v = c.vars;
    v.currentTime = formatHeaderTime(now);
    v.currentDate = formatHeaderDate(settings, now);
    v.areaDescription = target.description;
    v.areaTag = target.tag;
    v.answeredAreaDescription = current.description;
    v.answeredAreaTag = current.tag;
    if (const MsgHeader* a = request.answered) {
        v.answeredFrom = a->from;
        v.answeredFromAddress = addressText(a->orig);
        v.answeredTo = a->to;
        v.answeredToAddress = addressText(a->dest);
        v.answeredSubject = a->subject;
        v.answeredTime = formatHeaderTime(a->written);
        v.answeredDate = formatHeaderDate(settings, a->written);
    }
    // Chosen once and kept in the variables: compose hands this same origin to saving for the
    // target area, so the saved message does not get a different random one.
    v.origin = chooseOrigin(target, settings, env.random);
    v.tagline = chooseTagline(target, settings, env.random);
    v.tearline = chooseTearline(target, settings, env.random);
}

// The template, or the robot message, as the editor starts on it; nothing
// when the robot question was answered no.
std::optional<TemplateBody> startingText(ComposeEnvironment& env, PreparedComposition& prepared,
                                         const AreaDef& target) {
    Composition& c = prepared.composition;
    const Settings& settings = env.save.settings;
    const bool quotes = hasKind(c.kinds, ComposeQuoted | ComposeComment);
    // The name is read after the header dialog, so a robot name typed there takes effect. Quotes
    // and comments go through the template whatever the name is.
    if (!quotes && isRobotName(settings, c.vars.toName)) {
        // Only echo and news areas ask; elsewhere the robot body is used without a question.
        if ((target.kind() == KindEcho || target.kind() == KindNews) && !env.interaction.confirm(TextRobotMessage))
            return std::nullopt;
        return TemplateBody{robotBody(c.vars.tearline), std::nullopt};
    }
    const TemplateEnvironment templateEnv{settings, areaSettingsOf(target, settings), env.save.reporter, env.random};
    // Both texts are moved out of prepared, so this call can be made only once for a composition.
    return buildFromTemplate(c.kinds, templateAreaType(target.kind()), c.vars, std::move(prepared.quoted),
                             std::move(prepared.forwarded), templateEnv);
}

// Blanks, tabs and line ends do not count as text; a list without lines is empty too.
bool isEmptyBody(const EditLines& lines) {
    for (const EditLine& l : lines)
        if (l.text.find_first_not_of(" \t\n") != std::string::npos) return false;
    return true;
}

void killAnsweredNetmail(ComposeEnvironment& env, const ComposeRequest& request, const Composition& c,
                         const AreaDef& current) {
    // Only netmail read in the current area qualifies. answeredRelative stays 0 when nothing was
    // answered, so it also ends here.
    if (current.kind() != KindNet || !request.answered || !request.base || c.answeredRelative <= 0) return;
    const uint8_t mode = areaSettingsOf(current, env.save.settings).killNetReply;
    if (mode == KillNetReplyNo) return;
    if (mode == KillNetReplyAsk && !env.interaction.confirm(TextDeleteAnswered)) return;
    MsgBase& base = *request.base;
    // The position is looked up afresh from the unique number, because answeredRelative was taken
    // before the new message was saved.
    const int rel = base.uidToRel(c.answeredNumber);
    // The order matters: remove takes no number and works on the message that select made current.
    // A failure is reported, but compose still returns Saved, since the new message is already
    // written.
    if (rel <= 0 || base.select(rel) != 1 || base.remove() != 1) reportBaseError(env.save, current, base.lastError);
}

}  // namespace

std::optional<PreparedComposition> prepareComposition(ComposeEnvironment& env, const ComposeRequest& request) {
    AreaTable& areas = env.save.areas;
    const Settings& settings = env.save.settings;
    // An index outside the table also gives nothing, before it is used to reach an area.
    if (request.currentArea < 0 || size_t(request.currentArea) >= areas.size()) return std::nullopt;
    PreparedComposition prepared;
    Composition& c = prepared.composition;
    c.kinds = request.kinds;
    c.currentArea = request.currentArea;
    c.targetArea = composeTargetArea(areas, settings, request.currentArea, request.shownArea, request.kinds);
    // For forwards and moves the computed area is just the preselection. The check covers the
    // cancelling -1 as well as an index past the end, as the result indexes the table below.
    if (hasKind(request.kinds, kMovingKinds)) {
        c.targetArea = env.interaction.pickArea(c.targetArea);
        if (c.targetArea < 0 || size_t(c.targetArea) >= areas.size()) return std::nullopt;
    }
    const AreaDef& current = areas[size_t(c.currentArea)];
    const AreaDef& target = areas[size_t(c.targetArea)];
    const AreaSettings& targetSettings = areaSettingsOf(target, settings);
    const MsgHeader* answered = request.answered;

    fillVars(env, c, request, current, target, localDateTime(env.now ? env.now : std::time(nullptr)));
    c.vars.subject = composeSubject(answered ? answered->subject : "", c.kinds, targetSettings.editReplyRe);
    const Party sender = composeSender(settings, target, c.kinds, answered);
    // Addresses are held as text because the dialog edits them; fillHeaderFromComposition parses
    // them back.
    c.vars.fromName = sender.name;
    c.vars.fromAddress = addressText(sender.address);
    const RecipientChoice recipient = composeRecipient(settings, current, target, c.kinds, answered);
    c.vars.toName = recipient.party.name;
    c.vars.toAddress = addressText(recipient.party.address);
    // Kept twice: compose builds the "To:" line from the composition's copy, and the template gets
    // the one in the variables.
    c.replyAddress = recipient.replyAddress;
    c.vars.replyAddress = recipient.replyAddress;
    c.fileKind = request.fileKind;
    c.files = request.files;
    c.attributes = composeAttributes(settings, target, request.fileKind == FileListRequest);
    if (answered) {
        c.answeredNumber = answered->number;
        c.answeredRelative = answered->relNumber;
        c.answeredMsgId = answered->derived.msgId;
        c.answeredRfcId = answered->derived.rfcMessageId;
    }
    // Quoting wins when a forwarding kind is set as well. A plain reply matches neither branch and
    // leaves both texts empty.
    if (answered && hasKind(c.kinds, ComposeQuoted | ComposeComment)) {
        prepared.quoted = toEditLines(request.body);
        quoteText(prepared.quoted, answered->from, targetSettings.quoteString, size_t(targetSettings.quoteMargin),
                  settings);
    } else if (answered && hasKind(c.kinds, kMovingKinds)) {
        prepared.forwarded = toEditLines(request.body);
        neutraliseLines(prepared.forwarded, settings);
    }
    return prepared;
}

void fillHeaderFromComposition(const Composition& c, const AreaDef& target, MsgHeader& header) {
    header.from = cutTo(c.vars.fromName, kNameLimit);
    header.to = cutTo(c.vars.toName, kNameLimit);
    header.subject = cutTo(c.vars.subject, kSubjectLimit);
    // An empty sender address falls back to the target area's own, while an empty recipient
    // address becomes the zero address.
    header.orig = c.vars.fromAddress.empty() ? target.address : parseFullAddress(c.vars.fromAddress, target.address);
    header.dest = c.vars.toAddress.empty() ? FtnAddress{} : parseFullAddress(c.vars.toAddress, target.address);
    // Replaces just the bits the check boxes show, 0 to 19, and keeps higher ones: 0x100001 in the
    // header with 0x2 in the composition gives 0x100002.
    header.attributes = (header.attributes & ~kAttributeBoxMask) | (c.attributes & kAttributeBoxMask);
}

bool replaceOriginText(EditLines& lines, const std::string& origin) {
    // Searching from the end changes the last origin line and leaves earlier ones as they are.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!isOriginLine(it->text)) continue;
        std::string_view line = it->text;
        while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        // With the origin "New", " * Origin: Old (home) (2:5020/1)" becomes " * Origin: New
        // (2:5020/1)": only the last pair of parentheses survives. If the last ')' stands before
        // the last '(', there is no pair and the line ends after the origin.
        const size_t open = line.rfind('(');
        const size_t close = line.rfind(')');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open)
            it->text = " * Origin: " + origin + " (" + std::string(line.substr(open + 1, close - open - 1)) + ")\n";
        else it->text = " * Origin: " + origin + "\n";
        return true;
    }
    return false;
}

ComposeOutcome compose(ComposeEnvironment& env, const ComposeRequest& request) {
    std::optional<PreparedComposition> prepared = prepareComposition(env, request);
    // The base is needed further down for the message count, for saving and for deleting the
    // answered message.
    if (!prepared || !request.base) return ComposeOutcome::Cancelled;
    Composition& c = prepared->composition;
    const Settings& settings = env.save.settings;
    AreaDef& current = env.save.areas[size_t(c.currentArea)];
    AreaDef& target = env.save.areas[size_t(c.targetArea)];
    const bool fileRequest = c.fileKind == FileListRequest;

    bool useExternal = !settings.editInternal;
    // Leaving EDITMENU comes round to the header dialog again with the edits kept in c; a
    // cancelled dialog or an abort ends the flow before anything is written.
    for (;;) {
        if (!env.interaction.headerDialog(c, true)) return ComposeOutcome::Cancelled;
        if (fileRequest && settings.frqNoMsgText) break;
        if (!settings.editMenu) break;
        const int choice = env.interaction.editMenu(c);
        if (choice == ChoiceAbort) return ComposeOutcome::Cancelled;
        if (choice == ChoiceLeave) continue;
        // The menu choice overrides the editInternal setting; any answer but the external one
        // selects the internal editor.
        useExternal = choice == ChoiceEditExternal;
        break;
    }

    EditLines lines;
    size_t startLine = 1;
    // Without text the template and the editor are both skipped and lines stays empty.
    const bool withText = !(fileRequest && settings.frqNoMsgText);
    if (withText) {
        std::optional<TemplateBody> body = startingText(env, *prepared, target);
        if (!body) return ComposeOutcome::Cancelled;
        // Tested before the "To:" line goes in, as that line would make an empty body look filled.
        if (isEmptyBody(body->lines)) {
            env.save.reporter.report(TextEmptyMessage);
            return ComposeOutcome::Empty;
        }
        lines = std::move(body->lines);
        if (body->cursorLine) startLine = *body->cursorLine + 1;
        if (!c.replyAddress.empty()) {
            // Pushed in reverse, so the "To:" line ends up first with the empty line under it.
            lines.push_front(makeEditLine("\n"));
            lines.push_front(makeEditLine("To: " + c.replyAddress + "\n"));
            startLine += 2;
        }
    }

    const time_t now = env.now ? env.now : std::time(nullptr);
    SaveMessage message;
    message.targetArea = c.targetArea;
    MsgHeader& header = message.header;
    // The message is numbered in the area it goes to.
    int32_t targetCount = request.base->count();
    if (c.targetArea != c.currentArea) {
        // Opened just to read its count, and closed again before saving. A base that cannot be
        // opened stops the flow here, before the user has typed any text.
        std::unique_ptr<MsgBase> targetBase = openAreaBase(target, msgBaseConfigFor(target, settings));
        if (!targetBase || targetBase->open() != 1) {
            reportBaseError(env.save, target, targetBase ? targetBase->lastError : int32_t(ErrNoPath));
            return ComposeOutcome::Failed;
        }
        targetCount = targetBase->count();
        targetBase->close();
    }
    header.relNumber = targetCount + 1;
    header.written = localDateTime(now);
    fillHeaderFromComposition(c, target, header);

    if (withText) {
        // The first pass goes straight to the editor; each later one sets askFirst. lines lives
        // outside the loop, so the text survives the passes.
        bool askFirst = false;
        for (;;) {
            const int result = env.interaction.runEditor(c, header, lines, startLine, useExternal, askFirst);
            if (result == EditResultSaved || result == EditResultSave) break;
            if (result == EditResultHeader) {
                // Cancelling here returns to the editor with the header as last filled; it does
                // not end the flow as it does before editing.
                if (env.interaction.headerDialog(c, true)) fillHeaderFromComposition(c, target, header);
            } else if (result == EditResultOrigin) {
                if (std::optional<std::string> origin = env.interaction.pickOrigin(target))
                    replaceOriginText(lines, *origin);
            } else {
                return ComposeOutcome::Cancelled;
            }
            askFirst = true;
        }
    }

    if (answersMessage(c.kinds)) {
        header.derived.replyId = c.answeredMsgId;
        if ((target.kind() == KindEmail || target.kind() == KindNews) && !c.answeredRfcId.empty())
            header.derived.references.push_back(c.answeredRfcId);
        // The unique number belongs to the current area's base and would point at an unrelated
        // message in another one, so 0 stands in there.
        message.answered = c.targetArea == c.currentArea ? c.answeredNumber : 0;
    }
    message.fileKind = c.fileKind;
    message.files = c.files;
    // The origin the template showed stays this message's in its own area.
    message.originOf = [&](const AreaDef& area) {
        // Compares objects, not tags, so target must refer to the element in the area table. The
        // lambda holds locals by reference and must not outlive this call.
        return &area == &target ? c.vars.origin : chooseOrigin(area, settings, env.random);
    };

    std::optional<TextLines> text = prepareForSaving(env.save, toTextLines(lines), message);
    // A message with files may go out without text; one with neither is reported as empty.
    if (!text && !message.files.empty()) text = TextLines{};
    if (!text) {
        env.save.reporter.report(TextEmptyMessage);
        return ComposeOutcome::Empty;
    }
    const SaveResult saved = writeMessage(env.save, message, *text, *request.base, header.written, false);
    // With nothing written the answered message must stay, so this return comes before the
    // deletion.
    if (saved.written == 0) return ComposeOutcome::Failed;
    killAnsweredNetmail(env, request, c, current);
    return ComposeOutcome::Saved;
}
