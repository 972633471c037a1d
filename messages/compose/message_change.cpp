/*
 * Carries a stored message through a change of its header or text. Its fields become a
 * Composition, the edited composition is written back over the message, and lines that saving
 * produces anew are taken out of the body. Missing zones have to be filled in before those lines
 * are removed, because they are read from the same body lines. Origin lines in the edit buffer are
 * rewritten separately.
 */
#include "messages/compose/message_change.h"

#include <sstream>

#include "config/area_settings.h"
#include "foundation/text_utils.h"
#include "messages/compose/save_prepare.h"
#include "messages/compose/save_write.h"
#include "msgbase/control_lines.h"
#include "msgbase/header_dates.h"

namespace {

// An address with zone, net and node all zero counts as not set and gives an empty text, which
// applyHeaderChange reads as the area's address for the sender and as a blank address for a
// netmail recipient.
std::string addressText(const FtnAddress& address) {
    return address.zone == 0 && address.net == 0 && address.node == 0 ? std::string() : formatAddressDomain(address);
}

std::string valueOf(std::string_view line, size_t prefixLength) {
    std::string value(line.substr(prefixLength));
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

bool isOriginLine(std::string_view text) {
    return text.size() >= 10 && equalsNoCase(text.substr(0, 10), " * Origin:");
}

}  // namespace

std::vector<FileEntry> filesFromSubject(std::string_view subject, int kind) {
    std::vector<FileEntry> files;
    std::istringstream words{std::string(subject)};
    std::string word;
    while (words >> word) {
        // For a request "A.ZIP !key B.ZIP" gives A.ZIP with password "key", then B.ZIP. A '!' word
        // that comes first, follows a file that already has a password, or stands in an attach
        // subject becomes a file name of its own.
        if (kind == FileListRequest && word.front() == '!' && !files.empty() && files.back().password.empty())
            files.back().password = word.substr(1);
        else files.push_back(FileEntry{word, {}});
    }
    return files;
}

Composition compositionForChange(const Settings& settings, const AreaDef& area, int areaIndex,
                                 const MsgHeader& message, bool changesText, time_t now) {
    Composition c;
    c.kinds = ComposeChanged;
    c.currentArea = c.targetArea = areaIndex;
    const DateTime when = localDateTime(now);
    TemplateVars& v = c.vars;
    v.fromName = message.from;
    v.fromAddress = addressText(message.orig);
    v.toName = message.to;
    v.toAddress = area.kind() == KindNet ? addressText(message.dest) : std::string();
    v.subject = message.subject;
    v.currentTime = formatHeaderTime(when);
    v.currentDate = formatHeaderDate(settings, when);
    v.areaDescription = v.answeredAreaDescription = area.description;
    v.areaTag = v.answeredAreaTag = area.tag;
    c.attributes = message.attributes & kAttributeBoxMask;
    if (changesText) {
        c.attributes = (c.attributes | AttrLocal) & ~uint32_t(AttrSent);
        c.answeredNumber = message.replyTo;
        // Attach is tested first, so with both bits set the subject is read as plain names.
        if (c.attributes & AttrFileAttach) c.fileKind = FileListAttach;
        else if (c.attributes & AttrFileRequest) c.fileKind = FileListRequest;
        if (c.fileKind != FileListNone) c.files = filesFromSubject(message.subject, c.fileKind);
    }
    return c;
}

void applyHeaderChange(MsgHeader& message, const Composition& c, const AreaDef& area, const Settings& settings,
                       time_t now) {
    message.from = cutTo(c.vars.fromName, kNameLimit);
    message.to = cutTo(c.vars.toName, kNameLimit);
    message.subject = cutTo(c.vars.subject, kSubjectLimit);
    message.orig = c.vars.fromAddress.empty() ? area.address : parseFullAddress(c.vars.fromAddress, area.address);
    if (area.kind() == KindNet)
        message.dest = c.vars.toAddress.empty() ? FtnAddress{} : parseFullAddress(c.vars.toAddress, area.address);
    message.written = message.arrived = localDateTime(now);
    message.timesRead = settings.newUnread ? 0 : 1;
    // Bits outside the mask come from the stored message and bits inside it from the composition,
    // so flags without a box survive the change.
    message.attributes = (message.attributes & ~kAttributeBoxMask) | (c.attributes & kAttributeBoxMask);
}

void completeFromControlLines(MsgHeader& message, const FtnAddress& reference) {
    // Control lines are applied to a scratch header that starts with the stored addresses, so
    // whatever else they set never reaches the message.
    MsgHeader completed;
    completed.orig = message.orig;
    completed.dest = message.dest;
    for (const TextLine& line : message.bodyLines) applyControlLine(line.text, completed, reference);
    // Only an address the header holds without its zone is taken: where the
    // format stores the whole address, the header stays as stored.
    if (message.orig.zone == 0) message.orig = completed.orig;
    if (message.dest.zone == 0) message.dest = completed.dest;
}

void removeOwnLinesForChange(MsgHeader& message, const AreaDef& area) {
    TextLines& text = message.bodyLines;
    for (auto it = text.begin(); it != text.end();) {
        const std::string_view line = it->text;
        // The value is copied out before the erase below, as line is a view into the text that
        // erase destroys. The number is the prefix length with its ^A: 1 + 7 for "REPLY: " is 8.
        if (line.starts_with("\x01" "REPLY: ")) message.derived.replyId = valueOf(line, 8);
        else if (line.starts_with("\x01" "CHRS: ")) message.derived.charset = valueOf(line, 7);
        else if (line.starts_with("\x01" "CHARSET: ")) message.derived.charset = valueOf(line, 10);
        if (isOwnControlLine(line)) it = text.erase(it);
        else ++it;
    }
    if (area.kind() != KindEmail && area.kind() != KindNews) return;
    // The RFC block the program wrote goes only when every line of it is one
    // of its own: a block written by someone else stays as text.
    auto end = text.begin();
    while (end != text.end() && end->text != "\n" && !end->text.empty()) {
        if (!isOwnRfcLine(end->text)) return;
        ++end;
    }
    // Without a block, or when the text ends before an empty line closes it, nothing is removed.
    // Otherwise the closing empty line goes too.
    if (end == text.begin() || end == text.end()) return;
    text.erase(text.begin(), std::next(end));
}

void rewriteOriginAddresses(EditLines& lines, const FtnAddress& sender, const std::string& areaOrigin) {
    const std::string address = formatAddress(sender);
    for (EditLine& line : lines) {
        if (!isOriginLine(line.text)) continue;
        std::string text = line.text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t open = text.rfind('(');
        const size_t close = text.rfind(')');
        // Only the last pair is replaced: " * Origin: Home (North) (old)" keeps "(North)". Text
        // after the last ')' is dropped.
        if (open != std::string::npos && close != std::string::npos && close > open)
            line.text = text.substr(0, open) + "(" + address + ")\n";
        else line.text = " * Origin: " + areaOrigin + " (" + address + ")\n";
    }
}
