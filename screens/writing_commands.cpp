/*
 * Looks a reader command up in one constant table that says what it composes and whether it needs
 * a message.
 */
#include "screens/writing_commands.h"

#include "screens/browse_commands.h"

namespace {

// The search returns the first match, so a command belongs in one row only. READnewmsg alone works
// without a message.
constexpr WritingCommand kWritingCommands[] = {
    {Cmd::READnewmsg, WritingKind::New, false},
    {Cmd::READreplymsg, WritingKind::Reply, true},
    {Cmd::READquotemsg, WritingKind::Quote, true},
    {Cmd::READcommentmsg, WritingKind::Comment, true},
    {Cmd::READmovecommentmsg, WritingKind::MoveComment, true},
    {Cmd::READmovequotemsg, WritingKind::MoveQuote, true},
    {Cmd::READchangemsg, WritingKind::Change, true},
    {Cmd::READchangeheader, WritingKind::ChangeHeader, true},
    {Cmd::READcopymoveforward, WritingKind::Forward, true},
    {Cmd::READfilerequest, WritingKind::FileRequest, true},
    {Cmd::READdeletemsg, WritingKind::None, true},
    {Cmd::READwritemsg, WritingKind::None, true},
};

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed.
const WritingCommand* writingCommand(int command) {
    for (const WritingCommand& entry : kWritingCommands)
        if (entry.command == command) return &entry;
    return nullptr;
}
