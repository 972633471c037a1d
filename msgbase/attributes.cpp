#include "msgbase/attributes.h"

#include "foundation/text_utils.h"
#include "msgbase/msg_base.h"

const AttributeWord kAttributeWords[kAttributeWordCount] = {
    {"PVT", AttrPrivate},     {"CRA", AttrCrash},       {"RCV", AttrReceived},
    {"SNT", AttrSent},        {"FIL", AttrFileAttach},  {"FWD", AttrForward},
    {"ORP", AttrOrphan},      {"K/S", AttrKillSent},    {"LOC", AttrLocal},
    {"HLD", AttrHold},        {"DIR", AttrDirect},      {"FRQ", AttrFileRequest},
    {"RRQ", AttrReturnReq},   {"RRC", AttrIsReturn},    {"CFM", AttrConfirmReq},
    {"ARQ", AttrAuditReq},    {"URQ", AttrUpdateReq},   {"TRS", AttrTransit},
    {"LOK", AttrLocked},      {"KFS", AttrKillFile},    {"TFS", AttrTruncFile},
    {"A/S", AttrArchiveSent}, {"IMM", AttrImmediate},   {"UNS", AttrUnsent},
    {"DEL", AttrDeleted},     {"XMA", AttrXma},         {"HUB", AttrHub},
    {"ZON", AttrZoneGate},
};

namespace {

template <size_t N>
std::string wordsOf(uint32_t bits, const AttributeWord (&table)[N]) {
    std::string out;
    for (const AttributeWord& entry : table) {
        if (bits & entry.bit) {
            out += entry.word;
            out += ' ';
        }
    }
    return out;
}

const AttributeWord kFlagsWords[] = {
    {"HLD", AttrHold},      {"A/S", AttrArchiveSent}, {"DIR", AttrDirect},
    {"ZON", AttrZoneGate},  {"HUB", AttrHub},         {"FRQ", AttrFileRequest},
    {"IMM", AttrImmediate}, {"XMA", AttrXma},         {"KFS", AttrKillFile},
    {"TFS", AttrTruncFile}, {"LOK", AttrLocked},      {"CFM", AttrConfirmReq},
};

const AttributeWord kDisplayWords[] = {
    {"DEL", AttrDeleted},     {"LOK", AttrLocked},     {"UNS", AttrUnsent},
    {"pvt", AttrPrivate},     {"CRA", AttrCrash},      {"rcv", AttrReceived},
    {"snt", AttrSent},        {"scn", AttrScanned},    {"fil", AttrFileAttach},
    {"frq", AttrFileRequest}, {"urq", AttrUpdateReq},  {"fwd", AttrForward},
    {"orp", AttrOrphan},      {"k/s", AttrKillSent},   {"loc", AttrLocal},
    {"hld", AttrHold},        {"a/s", AttrArchiveSent}, {"IMM", AttrImmediate},
    {"DIR", AttrDirect},      {"RRQ", AttrReturnReq},  {"rrc", AttrIsReturn},
    {"cfm", AttrConfirmReq},  {"arq", AttrAuditReq},   {"tfs", AttrTruncFile},
    {"kfs", AttrKillFile},    {"xma", AttrXma},        {"hub", AttrHub},
    {"zon", AttrZoneGate},    {"trs", AttrTransit},
};

}  // namespace

std::string attributeWords(uint32_t bits) { return wordsOf(bits, kAttributeWords); }

uint32_t wordsToAttributes(std::string_view text) {
    uint32_t bits = 0;
    for (const AttributeWord& entry : kAttributeWords)
        if (findNoCase(text, entry.word) != std::string_view::npos) bits |= entry.bit;
    return bits;
}

std::string flagsWords(uint32_t bits) { return wordsOf(bits, kFlagsWords); }

std::string attributeDisplay(uint32_t bits) { return wordsOf(bits, kDisplayWords); }
