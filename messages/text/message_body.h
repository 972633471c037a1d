#pragma once
// Turning a message's text into what the reader shows: control lines become
// header information and are hidden or kept by the VIEW settings, foreign
// character sets are translated, and the text is cut into screen lines by the
// wrap rule with each line's kind (normal, hidden, kludge, quote).

#include <cstdint>
#include <string>
#include <vector>

#include "config/area_settings.h"
#include "config/charset/char_maps.h"
#include "config/settings.h"
#include "msgbase/msg_base.h"

constexpr size_t kShownAreaLimit = 49;

struct BodyContext {
    const Settings& settings;    // KLUDGE prefixes, primary address
    const AreaSettings& view;    // VIEWKLUDGE, VIEWHIDDEN, VIEWQUOTE
    int areaKind = KindEcho;     // AreaKind of the area
    const CharMaps* maps = nullptr;  // incoming translation; none when null
};

// One pass over header.bodyLines in text order: captures the RFC header
// fields (e-mail and news areas), the AREA line into shownArea, MSGID, REPLY,
// CHRS/CHARSET, REPLYADDR, REPLYTO and RFC-From; completes the header from the
// control lines; removes the lines the VIEW settings hide; translates names,
// subject and text by the message's character set. The captured fields are
// cleared first, so nothing carries over from the message read before.
void prepareBody(MsgHeader& header, const BodyContext& context, std::string& shownArea);

enum LineKind : int { LineNormal = 0, LineHidden = 1, LineKludge = 2, LineQuote = 3 };

// One screen line of the body. It points into its body line, which must stay
// as it is (same length) while the display line is used.
struct DisplayLine {
    const char* text = nullptr;
    int kind = LineNormal;
    int length = 0;       // characters of text on this line, trailing blanks dropped (at least 1)
    int quoteIndent = 0;  // continuation segments of a quote line: its prefix length
    int quoteLevel = 0;   // and the number of '>' in that prefix
};

struct DisplayLayout {
    std::vector<DisplayLine> lines;
    int maxTop = 0;         // largest first line on screen for this pane height
    int quotePercent = 0;   // quoted characters of normal and quote lines
};

// Expands tabs in the body (in place), gives each line its kind and cuts it
// into display lines of at most wrapWidth characters. paneHeight is the
// number of screen rows of the reader's pane (its first row included, which
// shows the indicator).
DisplayLayout buildDisplayLines(TextLines& body, const Settings& settings, size_t wrapWidth, int paneHeight);

// DISPMARGIN as a width: 0 or less counts back from the screen width; never
// below 2.
size_t wrapWidthFor(int32_t dispMargin, int screenColumns);

// The reader's wrap width in a pane of paneColumns: DISPMARGIN (counted
// from the pane's width when it was given so), but never
// more than the columns the text has there. The indent and a page bar take
// theirs, and with DISPHARDCR the line end is drawn and needs one too.
size_t readerWrapWidth(const AreaSettings& view, int paneColumns);
