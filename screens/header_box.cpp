#include "screens/header_box.h"

#include <algorithm>
#include <cstdio>

#include "foundation/ftn_address.h"
#include "msgbase/attributes.h"
#include "msgbase/control_lines.h"
#include "msgbase/marked_set.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace {

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

}  // namespace

std::string formatHeaderDate(const Settings& settings, const DateTime& dt) {
    const char* month = dt.month >= 0 && dt.month < 12 ? settings.monthNames[size_t(dt.month)].c_str() : "???";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2u %3.3s %2.2u", unsigned(dt.day) % 100u, month,
                  unsigned(dt.year % 100 + 100) % 100u);
    return buffer;
}

std::string formatHeaderTime(const DateTime& dt) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2u:%2.2u:%2.2u", unsigned(dt.hours) % 100u, unsigned(dt.minutes) % 100u,
                  unsigned(dt.seconds) % 100u);
    return buffer;
}

std::string replyLinkText(MsgBase& base, const MsgHeader& h) {
    std::string text;
    char piece[32];
    if (h.replyTo != 0) {
        const int rel = base.uidToRel(h.replyTo);
        if (rel > 0) {
            std::snprintf(piece, sizeof piece, "-%lu ", (unsigned long)rel);
            text += piece;
        }
    }
    // The reply marked as the next in the thread is shown last with "*".
    // nextReplyPos (1-based) marks the entry that holds the next message of the thread.
    const int next = h.nextReplyPos >= 1 && h.nextReplyPos <= kMaxReplies ? h.nextReplyPos - 1 : -1;
    bool first = true;
    int marked = 0;
    for (int i = 0; i < kMaxReplies && h.replies[i] != 0; ++i) {
        const int rel = base.uidToRel(h.replies[i]);
        if (rel <= 0) continue;
        if (i == next) {
            marked = rel;
            break;
        }
        std::snprintf(piece, sizeof piece, first ? "+%lu " : "%lu ", (unsigned long)rel);
        if (text.size() + std::char_traits<char>::length(piece) > 79) break;
        text += piece;
        first = false;
    }
    if (marked != 0) {
        std::snprintf(piece, sizeof piece, "*%lu ", (unsigned long)marked);
        if (text.size() + std::char_traits<char>::length(piece) <= 80) text += piece;
    }
    return text;
}

THeaderBox::THeaderBox(ProgramContext& program_, MsgBase* base_)
    : TSavedArea(TRect(0, 0, screenColumns() - 1, 4)), program(program_), base(base_) {}

TRect THeaderBox::resizedBounds() const { return TRect(0, 0, screenColumns() - 1, 4); }

void THeaderBox::drawLowerEdge() {
    const int style = colourOf(SlotReaderFrameStyle) & 0xFF;
    fill(0, width, boxChar(PartTop, style == FrameNone ? FrameSingle : style), attr(SlotReaderBorder));
    if (shown && shown->readError == 0) {
        const std::string text = program.format(TextSizeAndQuotes, shown->textSize, shown->toHash);
        put(13, text.c_str(), attr(SlotReaderTitle));
    }
    flush(0, 4, width, 1);
}

void THeaderBox::drawEmpty(const std::string& rowOne) {
    fill(0, width, ' ', attr(SlotHeaderWindow));
    flush(0, 0, width, 4);
    put(0, rowOne.c_str(), attr(SlotHeaderWindow));
    flush(1, 1, std::min(int(rowOne.size()), width - 1), 1);
    fill(0, width, ' ', attr(SlotReaderTitle));
    flush(0, 4, width, 1);
}

void THeaderBox::draw() {
    if (!shown) {
        drawEmpty(program.text(TextNoMessage));
        return;
    }
    const MsgHeader& h = *shown;
    if (h.readError != 0) {
        char number[24];
        std::snprintf(number, sizeof number, "%ld", long(h.relNumber));
        drawEmpty(std::string("** ") + program.text(TextBaseErrorFirst + h.readError) + " (" + number + ")");
        return;
    }
    const Settings& settings = program.settings();
    const AreaDef* area = base ? base->area : nullptr;
    const bool netmail = area && area->kind() == KindNet;
    const uint8_t window = attr(SlotHeaderWindow);

    // Row 0: number, links, markers, attributes.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderMsg), window);
    const int highest = base ? base->count() : 0;
    if (writing) {
        const std::string numbers = program.format(TextHeaderWriting, h.relNumber, highest + (writingNew ? 1 : 0),
                                                   area ? area->tag : std::string());
        put(7, numbers.c_str(), attr(SlotHeaderMsgNo));
    } else {
        const std::string links = base ? replyLinkText(*base, h) : std::string();
        const std::string numbers = program.format(TextHeaderNumbers, h.relNumber, highest, h.number, links);
        put(7, numbers.c_str(), attr(h.timesRead == 0 ? SlotHeaderUnread : SlotHeaderMsgNo));
    }
    const bool tagged = tags && tags->find(h.number).present;
    const bool bookmarked = area && area->bookmark != 0 && area->bookmark == h.number;
    if (tagged) fillCells(6, 1, 0x10, window);
    if (bookmarked) fillCells(6, 1, '*', window);
    const std::string words = attributeDisplay(h.attributes);
    if (!words.empty() && int(words.size()) < width - 1) put(width - 1 - int(words.size()), words.c_str(), attr(SlotHeaderAttribute));
    flush(0, 0, width, 1);

    // Row 1: sender.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderFrom), window);
    const std::string& sender = h.derived.rfcSender.empty() ? h.from : h.derived.rfcSender;
    const bool fromYou = isOwnIdentity(settings, std::string_view(h.from), &h.orig);
    put(7, sender.substr(0, 30).c_str(), attr(fromYou ? SlotHeaderFromYou : SlotHeaderFrom));
    if (h.derived.rfcSender.empty() && h.orig.zone != 0)
        put(38, formatAddress(h.orig).c_str(), attr(fromYou ? SlotHeaderFromYou : SlotHeaderOrig));
    if (width > 19) {
        put(width - 19, formatHeaderDate(settings, h.written).c_str(), attr(SlotHeaderWritten));
        put(width - 9, formatHeaderTime(h.written).c_str(), attr(SlotHeaderWritten));
    }
    flush(0, 1, width, 1);

    // Row 2: recipient.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderTo), window);
    const bool toYou = netmail ? isOwnIdentity(settings, std::string_view(h.to), &h.dest)
                               : isOwnIdentity(settings, std::string_view(h.to), nullptr);
    put(7, h.to.substr(0, 30).c_str(), attr(toYou ? SlotHeaderToYou : SlotHeaderTo));
    if (netmail) put(38, formatAddress(h.dest).c_str(), attr(toYou ? SlotHeaderToYou : SlotHeaderDest));
    if (h.arrivedValid && width > 19) {
        put(width - 19, formatHeaderDate(settings, h.arrived).c_str(), attr(SlotHeaderArrived));
        put(width - 9, formatHeaderTime(h.arrived).c_str(), attr(SlotHeaderArrived));
    }
    flush(0, 2, width, 1);

    // Row 3: subject.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderSubject), window);
    put(7, h.subject.c_str(), attr(SlotHeaderSubj));
    flush(0, 3, width, 1);

    drawLowerEdge();
}
