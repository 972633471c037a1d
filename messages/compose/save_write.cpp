/*
 * Writes a prepared message as a series of copies, one for each combination of area, recipient and
 * file subject. For each copy writeMessage builds a fresh header, lets the control line builder
 * and applyOriginAddress complete it, writes it and then updates reply links, tosser notes and the
 * area's count. The shared text stays unchanged, as each copy works on its own lines. A failed
 * copy or area is counted and reported while the loops go on; the text is offered for keeping
 * once, after all of them.
 */
#include "messages/compose/save_write.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "config/area_settings.h"
#include "config/area_table.h"
#include "config/language.h"
#include "config/reporter.h"
#include "config/settings.h"
#include "config/text_ids.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "messages/compose/control_line_builder.h"
#include "messages/compose/reply_links.h"
#include "msgbase/base_settings.h"
#include "msgbase/control_lines.h"
#include "msgbase/open_area_base.h"

namespace {

bool isOriginLine(const std::string& text) {
    return text.size() >= 10 && equalsNoCase(std::string_view(text).substr(0, 10), " * Origin:");
}

// Picks the sending address of a copy. With address matching on, netmail is matched against the
// recipient's address and other areas against the area's own; with it off, the area's address is
// used as it is.
FtnAddress senderFor(const SaveContext& context, const AreaDef& area, const SaveRecipient& recipient) {
    if (!akaMatchEnabled(area)) return area.address;
    FtnAddress result;
    matchAka(context.settings, result, area.kind() == KindNet ? recipient.address : area.address, area.address);
    return result;
}

// The stored reply links of the message about to be replaced, which a
// cleared header would otherwise wipe out.
struct KeptLinks {
    int32_t replies[kMaxReplies] = {};
    int32_t nextReplyPos = 0;
};

// Needs a current message in the base and reads its header into base.header. On false, kept is
// unchanged and the caller leaves the links of the new header alone.
bool readLinks(MsgBase& base, KeptLinks& kept) {
    if (base.current <= 0 || !base.read(ReadHeader)) return false;
    std::copy(std::begin(base.header.replies), std::end(base.header.replies), kept.replies);
    kept.nextReplyPos = base.header.nextReplyPos;
    return true;
}

// One open area of the area list: the current base, or one opened for it.
struct TargetBase {
    MsgBase* base = nullptr;
    std::unique_ptr<MsgBase> owned;
    // Closes only a base opened for this copy run; the current base belongs to the caller and
    // stays open.
    ~TargetBase() {
        if (owned) owned->close();
    }
};

bool openTarget(SaveContext& context, AreaDef& area, MsgBase& current, TargetBase& target) {
    // Reuses the open base when the tags match in any letter case, so the area is not opened a
    // second time. writeMessage also compares the resulting pointer to tell whether it is writing
    // into the area of the answered message.
    if (current.area && equalsNoCase(current.area->tag, area.tag)) {
        target.base = &current;
        return true;
    }
    target.owned = openAreaBase(area, msgBaseConfigFor(area, context.settings));
    if (!target.owned) {
        reportBaseError(context, area, ErrNoPath);
        return false;
    }
    if (target.owned->open() != 1) {
        reportBaseError(context, area, target.owned->lastError);
        // Dropped after its error was reported, so that the destructor does not close a base whose
        // open failed.
        target.owned.reset();
        return false;
    }
    target.base = target.owned.get();
    return true;
}

// Returns the path of the file, or an empty string when the user declines or the append fails. The
// context's own directory is used, or the working directory if none is set.
std::string keepText(SaveContext& context, const SaveMessage& message, const TextLines& text) {
    const std::string path = joinPath(context.keepDirectory.empty() ? "." : context.keepDirectory, kKeptTextName);
    if (!context.interaction.offerKeepText(path)) return "";
    std::string bytes = "From: " + message.header.from + "\nTo: " + message.header.to + " " +
                        formatAddressDomain(message.header.dest) + "\nSubject: " + message.header.subject + "\n";
    for (const SaveArea& area : message.areas) bytes += "Area: " + area.tag + "\n";
    bytes += "\n";
    for (const TextLine& line : text) bytes += line.text;
    bytes += "\n";
    if (!appendLocked(path, bytes)) return "";
    context.reporter.report(TextTextKeptIn, path);
    return path;
}

}  // namespace

void reportBaseError(SaveContext& context, const AreaDef& area, int32_t error) {
    // Error texts lie in a row, so the error number is the offset from the first. Without language
    // texts the report carries the area tag and an empty text.
    const char* text = context.texts ? context.texts->text(TextBaseErrorFirst + error) : nullptr;
    context.reporter.report(TextAreaError, area.tag, text ? text : "");
}

// Keeps the ranges of struct tm: January is month 0 and the year 2024 is 124. rfcDate counts on
// both.
DateTime localDateTime(time_t when) {
    struct tm t {};
    localtime_r(&when, &t);
    DateTime dt;
    dt.seconds = t.tm_sec;
    dt.minutes = t.tm_min;
    dt.hours = t.tm_hour;
    dt.day = t.tm_mday;
    dt.month = t.tm_mon;
    dt.year = t.tm_year;
    return dt;
}

std::vector<std::string> packFileSubjects(const std::vector<FileEntry>& files, int kind,
                                          std::vector<std::string>& leftOut) {
    std::vector<std::string> subjects;
    std::string subject;
    for (const FileEntry& entry : files) {
        const bool request = kind == FileListRequest;
        // Counts the characters the entry adds: the trailing blank, and for a request also the "
        // !" before the password.
        const size_t need = request ? entry.name.size() + 3 + entry.password.size() : entry.name.size() + 1;
        // The subject may reach kSubjectLimit but not pass it. With a limit of 71, a subject of 60
        // takes a name of 10 (60 + 11 = 71), while a name of 11 starts a new subject.
        if (subject.size() + need >= kSubjectLimit + 1 && !subject.empty()) {
            subjects.push_back(subject);
            subject.clear();
        }
        // Reached with the subject already emptied if the entry did not fit behind the others, so
        // this tests the entry on its own.
        if (subject.size() + need >= kSubjectLimit + 1) {
            // Not even an empty subject holds it; another message would not either.
            leftOut.push_back(entry.name);
            continue;
        }
        subject += entry.name;
        if (request && !entry.password.empty()) subject += " !" + entry.password;
        subject += " ";
    }
    if (!subject.empty()) subjects.push_back(subject);
    return subjects;
}

void applyOriginAddress(TextLines& text, const std::string& origin, const FtnAddress& sender) {
    const std::string address = formatAddress(sender);
    if (text.empty() || !isOriginLine(text.back().text)) {
        text.push_back(TextLine{" * Origin: " + origin + " (" + address + ")\n"});
        return;
    }
    std::string line = text.back().text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The last bracket pair holds the address, so it is replaced and the text before it stays: " *
    // Origin: Here (1:2/3)" sent from 1:2/4 becomes " * Origin: Here (1:2/4)". A line without a
    // pair gets the address appended.
    const size_t open = line.rfind('(');
    if (open != std::string::npos && line.find(')', open) != std::string::npos)
        text.back().text = line.substr(0, open) + "(" + address + ")\n";
    else
        text.back().text = line + " (" + address + ")\n";
}

SaveResult writeMessage(SaveContext& context, SaveMessage& message, const TextLines& text, MsgBase& base,
                        const DateTime& written, bool isRewrite) {
    SaveResult result;
    std::vector<std::string> leftOut;
    std::vector<std::string> subjects;
    if (message.fileKind != FileListNone && !message.files.empty())
        subjects = packFileSubjects(message.files, message.fileKind, leftOut);
    for (const std::string& name : leftOut) context.reporter.report(TextAttachTooLong, name);
    // Nothing of the list fits: the message still goes, with its own subject.
    if (subjects.empty()) subjects.push_back(message.header.subject);

    const size_t areaCount = message.crossMode == CrossNone ? std::min<size_t>(1, message.areas.size())
                                                            : message.areas.size();
    context.interaction.busy(true);
    bool firstCopy = true;
    for (size_t a = 0; a < areaCount && !result.stopped; ++a) {
        AreaDef& area = context.areas[size_t(message.areas[a].index)];
        TargetBase target;
        if (!openTarget(context, area, base, target)) {
            // Counts once for the area, however many recipients it would have had.
            ++result.failed;
            continue;
        }
        MsgBase& out = *target.base;
        const bool answeredArea = target.base == &base;
        for (size_t r = 0; r < message.recipients.size() && !result.stopped; ++r) {
            const SaveRecipient& recipient = message.recipients[r];
            for (size_t g = 0; g < subjects.size(); ++g) {
                // The first copy is attempted without asking. The break leaves only the innermost
                // loop; the outer two end through their test of result.stopped.
                if (!firstCopy && context.interaction.stopRequested()) {
                    result.stopped = true;
                    break;
                }
                const bool replace = isRewrite && firstCopy;
                KeptLinks kept;
                // The old links have to be read before the write replaces the message that holds
                // them.
                const bool keepLinks = replace && readLinks(out, kept);
                MsgHeader h;
                h.derived.replyId = message.header.derived.replyId;
                h.derived.charset = message.header.derived.charset;
                h.derived.references = message.header.derived.references;
                if (keepLinks) {
                    std::copy(std::begin(kept.replies), std::end(kept.replies), h.replies);
                    h.nextReplyPos = kept.nextReplyPos;
                }
                // Only the first file subject carries the text; the further messages exist for
                // their subject and start with an empty body.
                if (g == 0) h.bodyLines = text;
                // Packed subjects already fit, but the message's own subject may be longer.
                h.subject = cutTo(subjects[g], kSubjectLimit);
                h.to = recipient.name;
                h.dest = recipient.address;
                // The answered number belongs to the current base and would point to an unrelated
                // message in another area.
                h.replyTo = answeredArea ? message.answered : 0;
                h.timesRead = context.settings.newUnread ? 0 : 1;
                h.from = message.header.from;
                // The first copy keeps the sender as composed; the others get one chosen for their
                // area and recipient.
                h.orig = a == 0 && r == 0 ? message.header.orig : senderFor(context, area, recipient);
                h.written = written;
                h.arrived = localDateTime(std::time(nullptr));
                h.arrivedValid = 1;
                h.attributes = message.header.attributes;
                buildControlLines(context, area, h,
                                  message.composedNew && !isRewrite ? message.areas.front().tag : std::string());
                if (area.kind() == KindEcho && g == 0) {
                    const std::string origin = message.originOf ? message.originOf(area) : area.originText;
                    applyOriginAddress(h.bodyLines, origin, h.orig);
                }
                // Cleared before the write, so that after a failed replacement the next copy is
                // added as a new message.
                firstCopy = false;
                if (writeMessage(out, h, replace ? 1 : 0) != 1) {
                    out.closeMessage();
                    reportBaseError(context, area, out.lastError);
                    ++result.failed;
                    continue;
                }
                ++result.written;
                // Falls back to the number of the last message in the base when the header carries
                // none. Taken before closeMessage and needed by linkReply below.
                const int32_t number = out.header.number != 0 ? out.header.number : out.relToUid(out.count());
                out.closeMessage();
                uint32_t kinds = 0;
                noteForTosser(out, context.notes, kinds);
                if (context.kindsWritten) *context.kindsWritten |= kinds;
                // A replaced message was already counted and linked when it was first written, so
                // both steps are for added ones.
                if (!replace) {
                    if (answeredArea && message.answered != 0) linkReply(out, message.answered, number);
                    ++area.messageCount;
                }
            }
        }
    }
    context.interaction.busy(false);
    // Done after the busy indicator is off, because keepText may ask the user. A stop by key press
    // alone does not lead here.
    if (result.failed > 0) result.keptIn = keepText(context, message, text);
    return result;
}
