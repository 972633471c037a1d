#include "messages/compose/reply_links.h"

#include <unordered_set>

#include "config/area_def.h"

namespace {

constexpr int kSquishReplySlots = 8;

// Selects and reads the header of an absolute number; false when it is gone
// or unreadable.
bool readHeaderOf(MsgBase& base, int32_t number) {
    const int rel = relOfMessage(base, number);
    if (rel <= 0 || !base.select(rel)) return false;
    if (!base.read(ReadHeader)) {
        base.closeMessage();
        return false;
    }
    return true;
}

bool rewriteAndClose(MsgBase& base) {
    const bool ok = base.rewriteHeader() == 1;
    base.closeMessage();
    return ok;
}

// JAM keeps the first reply in replies[0] and the message's own next sibling at
// nextReplyPos (1-based); nextReplyPos 1 means there is no first reply.
int32_t jamFirstReply(const MsgHeader& h) { return h.nextReplyPos == 1 ? 0 : h.replies[0]; }
int32_t jamNextReply(const MsgHeader& h) {
    return h.nextReplyPos >= 1 && h.nextReplyPos <= kMaxReplies ? h.replies[h.nextReplyPos - 1] : 0;
}
void jamSetFirstReply(MsgHeader& h, int32_t number) {
    if (h.nextReplyPos == 1) {
        h.replies[1] = h.replies[0];
        h.nextReplyPos = 2;
    }
    h.replies[0] = number;
}
void jamSetNextReply(MsgHeader& h, int32_t number) {
    int filled = jamFirstReply(h) != 0 ? 1 : 0;
    h.replies[filled] = number;
    h.nextReplyPos = filled + 1;
}

bool linkSquish(MsgBase& base, int32_t answered, int32_t newNumber) {
    if (!readHeaderOf(base, answered)) return false;
    for (int i = 0; i < kSquishReplySlots; ++i) {
        if (base.header.replies[i] == newNumber) break;
        if (base.header.replies[i] == 0) {
            base.header.replies[i] = newNumber;
            return rewriteAndClose(base);
        }
    }
    base.closeMessage();
    return false;
}

// Follows the chain and sets the link of its last message. first: the link
// that leaves the answered message; next: the link that leaves a reply.
template <typename Get, typename Set>
bool linkChain(MsgBase& base, int32_t answered, int32_t newNumber, Get first, Get next, Set setFirst, Set setNext) {
    std::unordered_set<int32_t> seen{answered, newNumber};
    int32_t number = answered;
    for (int step = 0; step < kReplyWalkLimit; ++step) {
        if (!readHeaderOf(base, number)) return false;
        const int32_t link = step == 0 ? first(base.header) : next(base.header);
        if (link == 0) {
            if (step == 0) setFirst(base.header, newNumber);
            else setNext(base.header, newNumber);
            return rewriteAndClose(base);
        }
        base.closeMessage();
        if (!seen.insert(link).second) return false;
        number = link;
    }
    return false;
}

}  // namespace

bool linkReply(MsgBase& base, int32_t answered, int32_t newNumber) {
    if (answered <= 0 || newNumber <= 0 || answered == newNumber || !base.area) return false;
    const int savedCurrent = base.current;
    bool linked = false;
    switch (base.area->format()) {
        case FormatSquish: linked = linkSquish(base, answered, newNumber); break;
        case FormatJam:
            linked = linkChain(base, answered, newNumber, jamFirstReply, jamNextReply, jamSetFirstReply,
                               jamSetNextReply);
            break;
        default: {
            auto single = [](const MsgHeader& h) { return h.replies[0]; };
            auto setSingle = [](MsgHeader& h, int32_t n) { h.replies[0] = n; };
            linked = linkChain(base, answered, newNumber, +single, +single, +setSingle, +setSingle);
            break;
        }
    }
    if (savedCurrent > 0 && savedCurrent <= base.count()) base.select(savedCurrent);
    return linked;
}
