#pragma once
// The reader commands that write, in one table: what each one composes, and
// whether it needs a message to work on. The message list runs these for its
// selected message through the reader, and the reader hands the composing
// ones to composing; both ask this table, so that a new writing command is
// added once.

#include <cstdint>

enum class WritingKind : uint8_t {
    None,  // writes without composing (deleting, printing or exporting)
    New,
    Reply,
    Quote,
    Comment,
    MoveComment,  // a comment written into another area
    MoveQuote,    // a quoted reply written into another area
    Change,       // the message's text, header included
    ChangeHeader,
    Forward,
    FileRequest,
};

struct WritingCommand {
    int command;
    WritingKind kind;
    bool needsMessage;
};

// The entry of a reader command; null for commands that do not write.
const WritingCommand* writingCommand(int command);
