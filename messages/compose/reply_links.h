#pragma once
// Entering a new message into the reply links of the message it answers, as
// far as each format can hold them.

#include <cstdint>

#include "msgbase/msg_base.h"

// The longest chain of links followed before giving up on a damaged base.
inline constexpr int kReplyWalkLimit = 10000;

// base is open and holds both messages. Fido and Hudson: the chain of single
// reply links from the answered message to the last message without one gets
// newNumber; JAM the same along first-reply and next-reply links; Squish the
// first free of the answered message's first 8 reply slots. The walk stops at
// a link that repeats, a message that cannot be read, a link of 0 or after
// kReplyWalkLimit links. True when a link was written.
bool linkReply(MsgBase& base, int32_t answered, int32_t newNumber);
