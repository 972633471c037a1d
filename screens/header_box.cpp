/*
 * Formats the reply links of a message and paints the header box one row at a time. Each row is
 * composed in a one-row buffer with fill and put and appears when flush copies it to the screen,
 * so a row's flush must come after its last put. Without a message, or with one that could not be
 * read, draw hands over to drawEmpty and stops. Otherwise it paints rows 0 to 3 from the header,
 * the area and the settings, and drawLowerEdge adds row 4. Within a row, later puts overwrite
 * earlier ones.
 */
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

// The person who wrote a message that came through a gateway: the RFC From
// line, else the REPLYADDR address. REPLYTO names the gateway itself (replies
// go there), never the person; without either the FTN sender is shown.
const std::string& gatedSender(const MsgHeader& h) {
    // The result must stay a reference into h: draw compares its address with that of h.from to
    // tell whether a gateway sender was chosen.
    if (!h.derived.rfcFrom.empty()) return h.derived.rfcFrom;
    if (!h.derived.rfcReplyTo.empty()) return h.derived.rfcReplyTo;
    return h.from;
}

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

}  // namespace

// With parent 5, replies 8, 9 and 12 and nextReplyPos 3 the result is "-5 +8 9 *12 ". With
// nextReplyPos 1 it is "-5 *8 ", because the loop stops at the marked reply.
std::string replyLinkText(MsgBase& base, const MsgHeader& h) {
    std::string text;
    char piece[32];
    if (h.replyTo != 0) {
        // A link whose message yields no positive relative number is left out rather than shown as
        // 0.
        const int rel = relOfMessage(base, h.replyTo);
        if (rel > 0) {
            std::snprintf(piece, sizeof piece, "-%lu ", (unsigned long)rel);
            text += piece;
        }
    }
    // The reply marked as the next in the thread is shown last with "*".
    // nextReplyPos (1-based) marks the entry that holds the next message of the thread.
    const int next = h.nextReplyPos >= 1 && h.nextReplyPos <= kMaxReplies ? h.nextReplyPos - 1 : -1;
    // Cleared only when an entry is really added, so the "+" goes to the first reply shown even if
    // earlier ones were skipped.
    bool first = true;
    int marked = 0;
    // The reply list ends at its first zero entry or after kMaxReplies entries.
    for (int i = 0; i < kMaxReplies && h.replies[i] != 0; ++i) {
        const int rel = relOfMessage(base, h.replies[i]);
        if (rel <= 0) continue;
        if (i == next) {
            marked = rel;
            break;
        }
        std::snprintf(piece, sizeof piece, first ? "+%lu " : "%lu ", (unsigned long)rel);
        // The length counts the trailing blank. After 75 characters "1234 " would make 80 and is
        // dropped, while a marked "*123 " may still fill the 80.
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
    // This colour slot holds a frame style, not a colour. FrameNone still gets a single line, so
    // the box always has a visible lower edge.
    const int style = colourOf(SlotReaderFrameStyle) & 0xFF;
    fill(0, width, boxChar(PartTop, style == FrameNone ? FrameSingle : style), attr(SlotReaderBorder));
    if (shown && shown->readError == 0) {
        const std::string text = program.format(TextSizeAndQuotes, shown->textSize, shown->toHash);
        put(13, text.c_str(), attr(SlotReaderTitle));
    }
    flush(0, 4, width, 1);
}

// One blank buffer row is flushed to rows 0 to 3, then the text, composed at column 0, is copied
// to row 1 from column 1. Its width is cut to width - 1 to stay on the screen. Row 4 is blanked
// too, which removes an edge left by an earlier message.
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
    // Must come before the rows below, which use the header's fields; the error code selects the
    // language text.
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
    // An address stands at column 38 when it ends before the date there, else
    // one blank after the name; on a screen too narrow for either it is left out.
    const auto putAddress = [&](const std::string& address, int nameEnd, bool dated, uint8_t a) {
        // Keeps one blank before the date. At width 80 the date starts at column 61 and the limit
        // is 60, so an address of up to 22 characters fits at column 38; undated rows have a limit
        // of 79.
        const int limit = (dated ? width - 19 : width) - 1;
        const int length = int(address.size());
        if (38 + length <= limit) put(38, address.c_str(), a);
        else if (nameEnd + 1 + length <= limit) put(nameEnd + 1, address.c_str(), a);
    };

    // Row 0: number, links, markers, attributes.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderMsg), window);
    const int highest = base ? base->count() : 0;
    if (writing) {
        // A new message is not yet in the base's count, hence the one added to the highest number.
        const std::string numbers = program.format(TextHeaderWriting, h.relNumber, highest + (writingNew ? 1 : 0),
                                                   area ? area->tag : std::string());
        put(7, numbers.c_str(), attr(SlotHeaderMsgNo));
    } else {
        const std::string links = base ? replyLinkText(*base, h) : std::string();
        const std::string numbers = program.format(TextHeaderNumbers, h.relNumber, highest, h.number, links);
        put(7, numbers.c_str(), attr(h.timesRead == 0 ? SlotHeaderUnread : SlotHeaderMsgNo));
    }
    // Tags and bookmark are matched by the message's own number, not by its relative one. A
    // bookmark of 0 means none is set.
    const bool tagged = tags && tags->find(h.number).present;
    const bool bookmarked = area && area->bookmark != 0 && area->bookmark == h.number;
    if (tagged) fillCells(6, 1, 0x10, window);
    // Shares column 6 with the tag marker and is drawn later, so a message that is both shows the
    // bookmark.
    if (bookmarked) fillCells(6, 1, '*', window);
    const std::string words = attributeDisplay(h.attributes);
    // Right-aligned with the last column left free: at width 80, ten characters take columns 69 to
    // 78. Words too long for the row are dropped whole.
    if (!words.empty() && int(words.size()) < width - 1) put(width - 1 - int(words.size()), words.c_str(), attr(SlotHeaderAttribute));
    flush(0, 0, width, 1);

    // Row 1: sender.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderFrom), window);
    const std::string& sender = gatedSender(h);
    const bool gated = &sender != &h.from;
    // Tests the FTN name and address even when a gateway sender is displayed.
    const bool fromYou = isOwnIdentity(settings, std::string_view(h.from), &h.orig);
    // Cut to 30 so that a name starting at column 7 ends by column 36, leaving a blank before an
    // address at column 38.
    const std::string shownSender = sender.substr(0, 30);
    put(7, shownSender.c_str(), attr(fromYou ? SlotHeaderFromYou : SlotHeaderFrom));
    // The origin address belongs to the FTN sender, so it is omitted beside a gateway sender, and
    // also when its zone is 0.
    if (!gated && h.orig.zone != 0)
        putAddress(formatAddress(h.orig), 7 + int(shownSender.size()), width > 19,
                   attr(fromYou ? SlotHeaderFromYou : SlotHeaderOrig));
    if (width > 19) {
        put(width - 19, formatHeaderDate(settings, h.written).c_str(), attr(SlotHeaderWritten));
        put(width - 9, formatHeaderTime(h.written).c_str(), attr(SlotHeaderWritten));
    }
    flush(0, 1, width, 1);

    // Row 2: recipient.
    fill(0, width, ' ', window);
    put(1, program.text(TextHeaderTo), window);
    // Only netmail has its destination address compared and shown; elsewhere the name alone
    // decides.
    const bool toYou = netmail ? isOwnIdentity(settings, std::string_view(h.to), &h.dest)
                               : isOwnIdentity(settings, std::string_view(h.to), nullptr);
    const std::string shownTo = h.to.substr(0, 30);
    put(7, shownTo.c_str(), attr(toYou ? SlotHeaderToYou : SlotHeaderTo));
    if (netmail)
        putAddress(formatAddress(h.dest), 7 + int(shownTo.size()), h.arrivedValid && width > 19,
                   attr(toYou ? SlotHeaderToYou : SlotHeaderDest));
    // Without a valid arrival date the right end of the row stays free, and the address above was
    // allowed to use it.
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
