#pragma once
// Copying or moving one message from an open base into another (or the same)
// open base, as the bulk copy and move do it. The control lines travel as
// control lines of the target's format, and the copy is read back and compared
// with what was written before a move removes the original: a tosser that
// overwrites the new message file (one that listed the directory before it was
// written) must not turn a move into a loss.

#include <cstdint>
#include <functional>
#include <string>

#include "msgbase/msg_base.h"

enum class CopyOutcome {
    Done,
    Gone,          // the source message is no longer there (nothing done)
    ReadFailed,    // the source could not be read: its error is in the source base
    WriteFailed,   // the target refused the copy: its error is in the target base
    CopyLost,      // the copy read back is missing or another message; a move kept the original
    RemoveFailed,  // moved, but the original could not be removed: its error is in the source base
};

struct CopyRequest {
    bool move = false;
    // The tag of the source area for a "\x01AREA:" control line in front of the
    // others (the target's AREAADDORIGID); empty for none.
    std::string areaLine;
    // Called right after the copy was written, with the target's header as
    // the write left it (its number, the Hudson record): the place to note the
    // message for the tosser. Another program may change the target from here
    // on, until the copy has been read back.
    std::function<void(MsgBase& target)> written;
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Done;
    int32_t targetNumber = 0;  // absolute number of the copy in the target
};

// The header a copy of `message` (as read with ReadText) is written with into
// a base of `format`: control lines apart from the text (separateControlLines),
// the AREA line in front when asked for, and no reply links or number, which
// are numbers of the source area.
MsgHeader copyHeaderFor(const MsgHeader& message, int format, const std::string& areaLine);

// Whether a message read back from a base of `format` is the copy that was
// written with `written`: the same sender, subject, text and control lines.
// (The addressee is left out: Hudson stores received mail under a name of its
// own.)
bool isSameCopy(const MsgHeader& written, MsgHeader readBack, int format);

// Copies (and with move removes) the message with absolute number `uid` of
// `source` into `target`. target.area must be set (openAreaBase does). The
// header lists of both bases are emptied afterwards.
CopyResult copyMessage(MsgBase& source, int32_t uid, MsgBase& target, const CopyRequest& request);
