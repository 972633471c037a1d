#include "msgbase/message_copy.h"

#include <algorithm>
#include <vector>

#include "foundation/text_utils.h"
#include "msgbase/control_lines.h"

namespace {

// Lines without text write nothing (a message without text reads back as one).
std::vector<std::string> writtenLines(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines)
        if (!line.text.empty()) out.push_back(line.text);
    return out;
}

// Formats may give a control line's keyword back in their own spelling (JAM
// rebuilds the prefix of a subfield) and in their own order (JAM puts FLAGS
// after the text): compared as a set, without case.
std::vector<std::string> controlSet(const TextLines& lines) {
    std::vector<std::string> out = writtenLines(lines);
    for (std::string& line : out) line = upperCopy(line);
    std::sort(out.begin(), out.end());
    return out;
}

void emptyLists(MsgHeader& header) {
    header.controlLines.clear();
    header.rfcLines.clear();
    header.bodyLines.clear();
}

// Reads the copy back from the target and compares it with what was written.
bool copyIsThere(MsgBase& target, int32_t number, const MsgHeader& written, int format) {
    const int rel = number > 0 ? target.uidToRel(number) : 0;
    if (rel <= 0 || target.select(rel) != 1) return false;
    const bool same = target.read(ReadText) == 1 && isSameCopy(written, target.header, format);
    target.closeMessage();
    emptyLists(target.header);
    return same;
}

}  // namespace

MsgHeader copyHeaderFor(const MsgHeader& message, int format, const std::string& areaLine) {
    MsgHeader copy = message;
    copy.controlLines.clear();
    copy.rfcLines.clear();
    separateControlLines(copy, format);
    if (!areaLine.empty()) copy.controlLines.push_front(TextLine{"\x01" "AREA:" + areaLine + "\n"});
    // Reply links and the number belong to the source area; in the target
    // they would point at unrelated messages. The target's own linking goes by
    // MSGID and REPLY, which the copy keeps.
    copy.replyTo = 0;
    std::fill(std::begin(copy.replies), std::end(copy.replies), 0);
    copy.nextReplyPos = 0;
    copy.number = 0;
    return copy;
}

bool isSameCopy(const MsgHeader& written, MsgHeader readBack, int format) {
    if (readBack.from != written.from || readBack.subject != written.subject) return false;
    separateControlLines(readBack, format);
    return writtenLines(readBack.bodyLines) == writtenLines(written.bodyLines) &&
           controlSet(readBack.controlLines) == controlSet(written.controlLines);
}

CopyResult copyMessage(MsgBase& source, int32_t uid, MsgBase& target, const CopyRequest& request) {
    CopyResult result;
    if (!target.area) {
        target.lastError = ErrNoPath;
        result.outcome = CopyOutcome::WriteFailed;
        return result;
    }
    const int format = target.area->format();
    const int rel = source.uidToRel(uid);
    if (rel <= 0) {
        result.outcome = CopyOutcome::Gone;
        return result;
    }
    if (source.select(rel) != 1 || source.read(ReadText) != 1) {
        source.closeMessage();
        emptyLists(source.header);
        result.outcome = CopyOutcome::ReadFailed;
        return result;
    }
    const MsgHeader copy = copyHeaderFor(source.header, format, request.areaLine);
    source.closeMessage();
    emptyLists(source.header);

    // A format that does not leave the new number in the header (*.msg) has
    // appended it behind the messages it knew.
    const int countBefore = target.count();
    target.header = copy;
    if (target.write(0) != 1) {
        target.closeMessage();
        emptyLists(target.header);
        result.outcome = CopyOutcome::WriteFailed;
        return result;
    }
    result.targetNumber = target.header.number != 0 ? target.header.number : target.relToUid(countBefore + 1);
    if (request.written) request.written(target);
    target.closeMessage();
    emptyLists(target.header);

    if (!copyIsThere(target, result.targetNumber, copy, format)) {
        result.outcome = CopyOutcome::CopyLost;
        return result;
    }
    if (request.move) {
        const int again = source.uidToRel(uid);
        if (again <= 0 || source.select(again) != 1 || source.remove() != 1) {
            if (again <= 0) source.lastError = ErrRange;
            source.closeMessage();
            result.outcome = CopyOutcome::RemoveFailed;
            return result;
        }
        source.closeMessage();
    }
    return result;
}
