#include "screens/writing_commands.h"

#include "screens/browse_commands.h"

namespace {

constexpr WritingCommand kWritingCommands[] = {
    {Cmd::READnewmsg, Composition::New, false},
    {Cmd::READreplymsg, Composition::Reply, true},
    {Cmd::READquotemsg, Composition::Quote, true},
    {Cmd::READcommentmsg, Composition::Comment, true},
    {Cmd::READmovecommentmsg, Composition::MoveComment, true},
    {Cmd::READmovequotemsg, Composition::MoveQuote, true},
    {Cmd::READchangemsg, Composition::Change, true},
    {Cmd::READchangeheader, Composition::ChangeHeader, true},
    {Cmd::READcopymoveforward, Composition::Forward, true},
    {Cmd::READfilerequest, Composition::FileRequest, true},
    {Cmd::READdeletemsg, Composition::None, true},
    {Cmd::READwritemsg, Composition::None, true},
};

}  // namespace

const WritingCommand* writingCommand(int command) {
    for (const WritingCommand& entry : kWritingCommands)
        if (entry.command == command) return &entry;
    return nullptr;
}
