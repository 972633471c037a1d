#pragma once
// What a new message starts from before the user sees it: the area it is
// written into, its subject, sender, recipient and attributes, worked out from
// the reader command (the composition kinds), the answered message and the
// configuration. The screens show and edit the result in the header dialog.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_table.h"
#include "config/settings.h"
#include "messages/compose/save_context.h"
#include "messages/compose/template_vars.h"
#include "messages/text/edit_line.h"
#include "msgbase/msg_base.h"

// The attribute check boxes of the header dialog: box n is attribute bit n.
inline constexpr int kAttributeBoxes = 20;
inline constexpr uint32_t kAttributeBoxMask = (1u << kAttributeBoxes) - 1;

struct Composition {
    uint32_t kinds = 0;    // ComposeKind bits
    int currentArea = -1;  // index of the area read
    int targetArea = -1;   // index of the area written to
    TemplateVars vars;     // names, addresses (with domain) and subject as the dialog edits them
    uint32_t attributes = 0;
    std::string replyAddress;  // REPLYADDR of the answered message: the "To:" line of a gated reply
    int fileKind = FileListNone;
    std::vector<FileEntry> files;
    int32_t answeredNumber = 0;    // unique number of the answered message, for the reply link
    int32_t answeredRelative = 0;  // its relative number, for KILLNETREPLY
    std::string answeredMsgId;
    std::string answeredRfcId;
};

inline bool hasKind(uint32_t kinds, uint32_t kind) { return (kinds & kind) != 0; }
// A reply, quoted reply or comment: the kinds that answer a message.
bool answersMessage(uint32_t kinds);

// The area written to: the area named in the message's AREA line when moving
// or when the area replies directly, else the AREAREPLYTO area in the same
// cases, else the current area. Unknown tags fall through to the next rule.
int composeTargetArea(const AreaTable& areas, const Settings& settings, int currentArea,
                      std::string_view shownArea, uint32_t kinds);

// The subject: forwards and moves keep it, answers strip one reply prefix and
// with EDITREPLYRE count it up, new messages start empty.
std::string composeSubject(std::string_view answered, uint32_t kinds, bool editReplyRe);

struct Party {
    std::string name;
    FtnAddress address;
};

// The sender: the group's USERNAME override, else the first USERNAME; the
// address from the override, else matched to the answered party when the
// target area matches AKAs, else the target area's own.
Party composeSender(const Settings& settings, const AreaDef& target, uint32_t kinds, const MsgHeader* answered);

struct RecipientChoice {
    Party party;
    std::string replyAddress;  // remembered for the "To:" line
};

// The recipient by kind: WHOTO for new messages, the answered sender for
// replies (in netmail with its address, or the REPLYTO address and name of a
// gated message), the answered recipient for comments, none for forwards.
RecipientChoice composeRecipient(const Settings& settings, const AreaDef& current, const AreaDef& target, uint32_t kinds,
                                 const MsgHeader* answered);

// The default attributes: ATTRIBSFRQ with the request bit for a file request,
// else the area's; only the bits the check boxes show.
uint32_t composeAttributes(const Settings& settings, const AreaDef& target, bool fileRequest);

// The body of a message to a robot: an empty line and the tear line.
EditLines robotBody(std::string_view tearline);
