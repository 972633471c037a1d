#pragma once
// The message header box over screen rows 0 to 4, shared by the message list
// (with MSGLISTHEADER) and the reader: number and reply links, sender,
// recipient, subject, and on its lower edge the text size and quote share.

#include <cstdint>
#include <string>

#include "msgbase/header_dates.h"
#include "msgbase/msg_base.h"
#include "screens/program_context.h"
#include "ui/views.h"

class MarkedSet;

// The reply links of row 0: "-%lu " for the parent, "+%lu " for the first
// reply and "%lu " for the others up to the next reply of the thread, then
// "*%lu " for that one, within 80 characters. Numbers are relative (uidToRel).
std::string replyLinkText(MsgBase& base, const MsgHeader& header);

class THeaderBox : public TSavedArea {
public:
    THeaderBox(ProgramContext& program, MsgBase* base);

    ProgramContext& program;
    MsgBase* base;                     // the area's base (not owned)
    const MsgHeader* shown = nullptr;  // the message shown, null for none
    const MarkedSet* tags = nullptr;   // the area's tag set, for the tag marker
    // While the shown message is being written (the editor's header panel),
    // row 0 shows language text 102 with its number, the area's highest number
    // (one more while the message is new) and the area tag, and no links.
    bool writing = false;
    bool writingNew = false;
    // Set by a window that lays the box out with itself after a resize (the
    // box shares the window's first row, which the window draws last).
    bool laidOutByOwner = false;

    void draw();
    // The top five rows of the resized screen, whole width.
    TRect resizedBounds() const override;
    void drawAfterResize() override {
        if (!laidOutByOwner) draw();
    }

private:
    void drawEmpty(const std::string& rowOne);
    void drawLowerEdge();
};
