/*
 * Turns attribute bits into words by walking a fixed table and adding the word of each entry whose
 * bit is set. The order of the table is thus the order of the output, whatever the values of the
 * bits, and a bit without an entry adds nothing.
 */
#include "msgbase/attributes.h"

#include "msgbase/msg_base.h"

namespace {

struct Word {
    const char* word;
    uint32_t bit;
};

// N is deduced from the table, so a new row needs no count to be changed.
template <size_t N>
std::string wordsOf(uint32_t bits, const Word (&table)[N]) {
    std::string out;
    for (const Word& entry : table) {
        if (bits & entry.bit) {
            out += entry.word;
            out += ' ';
        }
    }
    return out;
}

// applyKludge in control_lines.cpp reads FLAGS words back through wordsToAttributes, so the
// spelling here has to agree with that function.
const Word kFlagsWords[] = {
    {"HLD", AttrHold},      {"A/S", AttrArchiveSent}, {"DIR", AttrDirect},
    {"ZON", AttrZoneGate},  {"HUB", AttrHub},         {"FRQ", AttrFileRequest},
    {"IMM", AttrImmediate}, {"XMA", AttrXma},         {"KFS", AttrKillFile},
    {"TFS", AttrTruncFile}, {"LOK", AttrLocked},      {"CFM", AttrConfirmReq},
};

// Private and local together give "pvt loc ", with the blank at the end.
const Word kDisplayWords[] = {
    {"DEL", AttrDeleted},     {"LOK", AttrLocked},      {"UNS", AttrUnsent},
    {"pvt", AttrPrivate},     {"CRA", AttrCrash},       {"rcv", AttrReceived},
    {"snt", AttrSent},        {"scn", AttrScanned},     {"fil", AttrFileAttach},
    {"frq", AttrFileRequest}, {"urq", AttrUpdateReq},   {"fwd", AttrForward},
    {"orp", AttrOrphan},      {"k/s", AttrKillSent},    {"loc", AttrLocal},
    {"hld", AttrHold},        {"a/s", AttrArchiveSent}, {"IMM", AttrImmediate},
    {"DIR", AttrDirect},      {"RRQ", AttrReturnReq},   {"rrc", AttrIsReturn},
    {"cfm", AttrConfirmReq},  {"arq", AttrAuditReq},    {"tfs", AttrTruncFile},
    {"kfs", AttrKillFile},    {"xma", AttrXma},         {"hub", AttrHub},
    {"zon", AttrZoneGate},    {"trs", AttrTransit},
};

}  // namespace

std::string flagsWords(uint32_t bits) { return wordsOf(bits, kFlagsWords); }

std::string attributeDisplay(uint32_t bits) { return wordsOf(bits, kDisplayWords); }
