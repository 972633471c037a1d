#pragma once
// The reader's model of the message on screen, without any drawing: loading a
// message (and marking it read in the base), preparing its body, the display
// lines and scroll limits, ROT13, the twit filter, and walking through the
// area past the messages the twit rules skip. ReaderView draws from it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/area_def.h"
#include "config/area_settings.h"
#include "config/charset/char_maps.h"
#include "config/settings.h"
#include "messages/text/message_body.h"
#include "msgbase/msg_base.h"

// Marking the selected message of base read, as loading does. `stored` is
// the header as the base read it: preparing the body translates names and
// subject and completes addresses and attributes from control lines, and
// none of that may be written back. The stored read counter goes up by one
// (the shown one stays, so the header box still says it is new) and the
// received attribute is set when the message is not local and is addressed
// to one of the user's names; the received bit of `shown` follows the stored
// one. Returns the result of the rewrite.
int markMessageRead(MsgBase& base, MsgHeader stored, const Settings& settings, MsgHeader& shown);

class MessageReader {
public:
    // base must be open; area is the table entry of the base's area.
    MessageReader(MsgBase* base, AreaDef* area, Settings& settings, const CharMaps* maps);

    // The pane: total rows (the first one shows the indicator) and columns.
    void setPane(int rows, int columns) {
        paneRows_ = rows;
        paneColumns_ = columns;
    }
    int paneRows() const { return paneRows_; }
    int paneColumns() const { return paneColumns_; }

    MsgBase* base() const { return base_; }
    AreaDef* area() const { return area_; }
    // Switching areas hands the reader another base.
    void setBase(MsgBase* base, AreaDef* area);
    Settings& settings() const { return settings_; }
    AreaSettings& view() const { return mutableAreaSettings(*area_, settings_); }

    // Selects, reads and prepares message number (clamped to 1..count). With
    // markRead set, the message is marked read in the base. Returns true when
    // a message (possibly one whose read failed) is now current.
    bool loadMessage(int number);
    // Rebuilds the display lines from the body (after a change of width or
    // of the body).
    void relayout();
    // After a change of the pane's width: the display lines are built again
    // and the text that was on the top line is on it still (on the line of
    // the new layout that holds it).
    void rewrap();

    // The message on screen (a copy: walking through the area reuses the
    // base's header buffer), or null.
    const MsgHeader* current() const { return current_ ? &*current_ : nullptr; }
    MsgHeader* current() { return current_ ? &*current_ : nullptr; }
    int currentNumber() const { return current_ ? current_->relNumber : 0; }
    const std::string& shownArea() const { return shownArea_; }
    const std::vector<DisplayLine>& displayLines() const { return layout_.lines; }
    int quotePercent() const { return layout_.quotePercent; }

    int topLine = 0;
    int maxTop() const { return layout_.maxTop; }
    bool bodyVisible = false;
    bool markRead = true;
    bool searchActive = false;
    bool rot13 = false;

    // ROT13 over the loaded body once (toggling twice restores it).
    void applyRot13Once();

    // The twit action for the current message and whether walking passes it.
    std::optional<TwitMode> twitAction() const;
    bool isSkipped() const;
    // Whether walking passes over the message in the base's header buffer
    // (read with ReadHeader).
    bool skipsHeader(const MsgHeader& header) const;

    // From the message after (forward) or before the current one, the number
    // of the first message that walking does not pass over and that
    // `wanted` accepts (null: every message); 0 when there is none. Messages
    // that cannot be selected or read are passed over. `from` overrides the
    // starting point (the first number tried).
    int findMessage(bool forward, const std::function<bool(const MsgHeader&)>& wanted = {},
                    int from = -1);

private:
    void clearCurrent();

    MsgBase* base_;
    AreaDef* area_;
    Settings& settings_;
    const CharMaps* maps_;
    int paneRows_ = 20;
    int paneColumns_ = 80;

    std::optional<MsgHeader> current_;
    std::string shownArea_;
    DisplayLayout layout_;
};
