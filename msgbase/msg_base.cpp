#include "msgbase/msg_base.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "foundation/crc32.h"
#include "foundation/text_utils.h"

namespace {

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Decimal digits from offset, stopping at the first non-digit (blanks first, as atoi).
int32_t numberAt(std::string_view text, size_t offset) {
    if (offset >= text.size()) return 0;
    return int32_t(parseLong(text.substr(offset)));
}

template <class Operation>
int throughBuffer(MsgBase& base, const MsgHeader& message, Operation operation) {
    base.header = message;
    const int result = operation();
    base.header.controlLines.clear();
    base.header.rfcLines.clear();
    base.header.bodyLines.clear();
    return result;
}

}  // namespace

// Field by field instead of from a fresh header: the strings and lists keep
// their storage for the next read to fill (a list page reads one header after
// the other into the same buffer), and `derived` and rawText are not moved out
// and back. A field added to MsgHeader is added here.
void clearHeader(MsgHeader& h) {
    h.from.clear();
    h.to.clear();
    h.subject.clear();
    h.orig = FtnAddress{};
    h.dest = FtnAddress{};
    h.written = DateTime{};
    h.arrived = DateTime{};
    h.arrivedValid = 0;
    h.attributes = 0;
    h.timesRead = 0;
    h.cost = 0;
    h.replyTo = 0;
    std::fill(std::begin(h.replies), std::end(h.replies), 0);
    h.nextReplyPos = 0;
    h.number = 0;
    h.relNumber = 0;
    h.toHash = 0;
    h.textSize = 0;
    h.controlLines.clear();
    h.rfcLines.clear();
    h.bodyLines.clear();
    h.rawControl.clear();
    h.readError = 0;
}

int writeMessage(MsgBase& base, const MsgHeader& message, int replace) {
    return throughBuffer(base, message, [&] { return base.write(replace); });
}

int rewriteMessageHeader(MsgBase& base, const MsgHeader& message) {
    return throughBuffer(base, message, [&] { return base.rewriteHeader(); });
}

void parseFtsDate(std::string_view text, DateTime& dt) {
    dt.day = numberAt(text, 0);
    dt.month = 0;
    if (text.size() >= 6) {
        std::string_view name = text.substr(3, 3);
        for (int m = 0; m < 12; ++m) {
            if (equalsNoCase(name, kMonthNames[m])) {
                dt.month = m;
                break;
            }
        }
    }
    dt.year = yearFromTwoDigits(numberAt(text, 7));
    dt.hours = numberAt(text, 11);
    dt.minutes = numberAt(text, 14);
    dt.seconds = numberAt(text, 17);
}

std::string formatFtsDate(const DateTime& dt) {
    char buffer[64];
    int month = (dt.month >= 0 && dt.month < 12) ? dt.month : 0;
    std::snprintf(buffer, sizeof buffer, "%2.2u %3.3s %2.2u  %2.2u:%2.2u:%2.2u", unsigned(dt.day),
                  kMonthNames[month], unsigned(dt.year % 100), unsigned(dt.hours),
                  unsigned(dt.minutes), unsigned(dt.seconds));
    return buffer;
}

uint32_t squishHash(std::string_view name) {
    uint32_t h = 0;
    for (char ch : name) {
        h = (h << 4) + uint8_t(lowerAscii(ch));
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h |= g >> 24;
            h |= g;
        }
    }
    return h & 0x7FFFFFFFu;
}

uint32_t nameCrc(std::string_view name) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name) {
        char lowered = lowerAscii(ch);
        crc = crc32Update(crc, &lowered, 1);
    }
    return crc;
}

namespace {

// Bytes that end or interrupt a run of ordinary text.
bool isSpecialTextByte(uint8_t c) { return c == 13 || c == 10 || c == 0 || c == 0x8D; }

}  // namespace

TextLines textToLines(std::string_view stored) {
    TextLines lines;
    std::string current;
    bool pending = false;  // characters (or nothing) after the last CR
    const size_t n = stored.size();
    size_t i = 0;
    while (i < n) {
        // Copy the run of ordinary bytes in one go: this loop is what reading costs.
        size_t run = i;
        while (run < n && !isSpecialTextByte(uint8_t(stored[run]))) ++run;
        if (run > i) {
            current.append(stored.data() + i, run - i);
            pending = true;
            i = run;
            continue;
        }
        const uint8_t c = uint8_t(stored[i]);
        if (c == 13) {
            current.push_back('\n');
            lines.push_back(TextLine{std::move(current)});
            current.clear();
            pending = false;
        } else if (c == 0x8D && !(i + 1 < n && stored[i + 1] == '\n')) {
            // A soft return is 0x8D with its line feed. A lone 0x8D is text: it is
            // the capital En of CP866, in nearly every Russian message.
            current.push_back(char(c));
            pending = true;
        }
        // Line feeds, NULs and soft returns are dropped.
        ++i;
    }
    if (pending) lines.push_back(TextLine{std::move(current)});
    if (lines.empty()) lines.push_back(TextLine{});
    return lines;
}

void appendLinesAsText(const TextLines& lines, std::string& out) {
    for (const TextLine& line : lines) {
        const size_t at = out.size();
        out += line.text;
        for (size_t k = at; k < out.size(); ++k)
            if (out[k] == '\n') out[k] = '\r';
    }
}

std::string headerText(const MsgHeader& header) {
    std::string out;
    appendLinesAsText(header.controlLines, out);
    appendLinesAsText(header.rfcLines, out);
    appendLinesAsText(header.bodyLines, out);
    return out;
}

void markUnsent(MsgHeader& h) {
    if ((h.attributes & AttrLocal) && !(h.attributes & (AttrSent | AttrReceived | AttrDeleted)))
        h.attributes |= AttrUnsent;
}

int relOfMessage(MsgBase& base, int32_t uid) {
    if (uid == 0) return 0;
    const int rel = base.uidToRel(uid);
    return rel > 0 && base.relToUid(rel) == uid ? rel : 0;
}

int MsgBase::lockBase(int) { return 0; }

int MsgBase::failAt(int32_t error, const std::string& path, int errnoValue) {
    fail(error);
    errorDetail = path + ": " + std::strerror(errnoValue);
    return 0;
}

int MsgBase::openForOnePass() { return open(); }

int MsgBase::scanCounts(int* lastRead, int* messageCount) {
    int opened = open();
    if (opened == 1) {
        *messageCount = count();
        *lastRead = getLastRead();
    }
    close();
    return opened;
}

namespace {

bool contains(const std::vector<uint32_t>& hashes, uint32_t hash) {
    return std::find(hashes.begin(), hashes.end(), hash) != hashes.end();
}

}  // namespace

int32_t MsgBase::countToHashes(int firstRel, const std::vector<uint32_t>& hashes, const std::vector<uint32_t>& known,
                               HashOf* stop) {
    if (stop) *stop = HashOf{};
    int32_t found = 0;
    const int last = count();
    for (int rel = std::max(firstRel, 1); rel <= last; ++rel) {
        if (!select(rel)) continue;
        const bool read = this->read(ReadToHash) != 0;
        closeMessage();
        if (!read) continue;
        const uint32_t hash = uint32_t(header.toHash);
        if (contains(hashes, hash)) {
            ++found;
        } else if (stop && !contains(known, hash)) {
            *stop = HashOf{rel, hash};
            break;
        }
    }
    return found;
}

int MsgBase::setAreaKind(int kind) {
    areaKind = kind;
    return 1;
}

int MsgBase::readRaw(int) { return 0; }

bool MsgBase::checkSelect(int rel) {
    if (rel < 1 || rel > count()) {
        lastError = ErrRange;
        return false;
    }
    if (lockedIndex != 0 && rel == lockedIndex) unlockMessage();
    return true;
}
