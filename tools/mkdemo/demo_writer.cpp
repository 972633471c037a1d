/*
 * Fills one area's message base from its parsed source. writeDemoArea works in two passes over the
 * open base: it first builds and writes every message through buildDemoHeader, then goes back to
 * set the reply links, which need the numbers the base gave out in the first pass. The last-read
 * pointer is set at the end. Text passes through encodeForCharset on its way into the header, and
 * MSGIDs are computed from area and message ids, so equal input gives equal ids. createHudsonBase
 * stands apart and makes the set of files of an empty Hudson base.
 */
#include "tools/mkdemo/demo_writer.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "config/attribute_words.h"
#include "foundation/crc32.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "msgbase/base_settings.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/open_area_base.h"
#include "tools/mkdemo/demo_text.h"

namespace {

// A tosser stamps the arrival some minutes after the message was written.
constexpr int kArrivalDelayMinutes = 23;

void addLine(TextLines& lines, std::string text) {
    text += '\n';
    lines.push_back(TextLine{std::move(text)});
}

DateTime addMinutes(const DateTime& dt, int minutes) {
    std::tm tm{};
    tm.tm_sec = dt.seconds;
    // The minute may exceed 59 here; timegm carries it over. 23:50 plus 23 minutes is minute 73
    // and comes out as 00:13 of the next day. Converting both ways in UTC keeps daylight saving
    // out of the result.
    tm.tm_min = dt.minutes + minutes;
    tm.tm_hour = dt.hours;
    tm.tm_mday = dt.day;
    tm.tm_mon = dt.month;
    tm.tm_year = dt.year;
    std::time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    DateTime r;
    r.seconds = out.tm_sec;
    r.minutes = out.tm_min;
    r.hours = out.tm_hour;
    r.day = out.tm_mday;
    r.month = out.tm_mon;
    r.year = out.tm_year;
    return r;
}

FtnAddress addressOf(const std::string& text, const Settings& settings) {
    if (text.empty()) return FtnAddress{};
    return parseFullAddress(text, settings.primaryAddress);
}

bool isToUser(const Settings& settings, const std::string& name) {
    for (const UserName& user : settings.userNames)
        if (equalsNoCase(user.name, name)) return true;
    return false;
}

std::string netNode(const FtnAddress& a) { return std::to_string(a.net) + "/" + std::to_string(a.node); }

// SEEN-BY and PATH of an echomail message that came in from the sender's node
// through our hub (2D, as tossers write them).
void echoTrailer(const FtnAddress& sender, const Settings& settings, std::string& seenBy, std::string& path) {
    const FtnAddress& own = settings.primaryAddress;
    struct NetNode {
        int net, node;
    };
    // The three systems that have seen the message: the sender, node 1 of our own net as the hub,
    // and ourselves. With sender 20/7 and own address 10/5 the results are "SEEN-BY: 10/1 5 20/7"
    // and the path "20/7 10/1".
    std::vector<NetNode> nodes = {{sender.net, sender.node}, {own.net, 1}, {own.net, own.node}};
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j)
            if (nodes[j].net < nodes[i].net || (nodes[j].net == nodes[i].net && nodes[j].node < nodes[i].node))
                std::swap(nodes[i], nodes[j]);
    seenBy = "SEEN-BY:";
    int lastNet = -1, lastNode = -1;
    for (const NetNode& n : nodes) {
        // After sorting, equal nodes are neighbours, so one comparison drops the repeat that
        // arises when the sender is the hub or our own node.
        if (n.net == lastNet && n.node == lastNode) continue;
        seenBy += ' ';
        // The net is written only when it differs from the one before, which works because the
        // list is sorted by net first.
        seenBy += n.net == lastNet ? std::to_string(n.node) : std::to_string(n.net) + "/" + std::to_string(n.node);
        lastNet = n.net;
        lastNode = n.node;
    }
    path = netNode(sender);
    // When the sender is the hub itself, the path already names it and the hub is not added again.
    if (sender.net != own.net || sender.node != 1) path += " " + std::to_string(own.net) + "/1";
}

bool encodeField(const std::string& utf8, const DemoMessage& m, int codePage, size_t limit, std::string& out,
                 std::string& error) {
    if (!encodeForCharset(utf8, m.charset, codePage, out)) {
        error = "message " + m.id + ": cannot store \"" + utf8 + "\" in the character set \"" + m.charset + "\"";
        return false;
    }
    // The limit counts stored bytes, so the cut comes after the conversion; npos as the limit
    // means no cut.
    if (out.size() > limit) out.resize(limit);
    return true;
}

}  // namespace

// Gives the text after "MSGID: ", or an empty string for a message that has none; its answers then
// get no REPLY line either. The serial is a CRC-32 of the area tag and the message id, so the same
// id used in two areas is hashed from different text.
std::string demoMsgId(const AreaDef& area, const Settings& settings, const DemoMessage& message) {
    if (message.noMsgId) return {};
    std::string key = area.tag + "/" + message.id;
    uint32_t serial = ~crc32Update(0xFFFFFFFFu, key);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", unsigned(serial));
    FtnAddress origin = addressOf(message.fromAddress, settings);
    // A message without a written address takes our own as the origin of its MSGID, although its
    // header keeps the empty address.
    if (origin.zone == 0) origin = settings.primaryAddress;
    return formatAddress(origin) + " " + hex;
}

bool buildDemoHeader(const AreaDef& area, const Settings& settings, int codePage, const DemoMessage& m,
                     const std::string& parentMsgId, const std::string& msgId, MsgHeader& h, std::string& error) {
    clearHeader(h);
    // addLine only appends, and writeDemoArea passes the same header object for every message, so
    // the lists must start empty.
    h.bodyLines.clear();
    h.controlLines.clear();
    h.rfcLines.clear();
    if (!encodeField(m.from, m, codePage, kNameLimit, h.from, error) ||
        !encodeField(m.to, m, codePage, kNameLimit, h.to, error) ||
        !encodeField(m.subject, m, codePage, kSubjectLimit, h.subject, error))
        return false;
    h.orig = addressOf(m.fromAddress, settings);
    h.dest = addressOf(m.toAddress, settings);
    h.written = m.written;
    h.attributes = wordsToAttributes(m.attributes);
    // The local attribute steers three things below: a local message is not marked as received,
    // has no arrival time and carries no SEEN-BY or PATH.
    bool local = (h.attributes & AttrLocal) != 0;
    if (m.read) {
        h.timesRead = 1;
        if (!local && isToUser(settings, m.to)) h.attributes |= AttrReceived;
    }
    if (!local && (area.format() == FormatJam || area.format() == FormatSquish)) {
        h.arrived = addMinutes(m.written, kArrivalDelayMinutes);
        h.arrivedValid = 1;
    }

    // Control lines at the top, in the order mail software writes them.
    if (area.kind() == KindNet) {
        // INTL names the destination first and then the origin, both without points; the points
        // follow in FMPT and TOPT when they are not 0.
        addLine(h.controlLines, "\x01INTL " + formatAddress3D(h.dest) + " " + formatAddress3D(h.orig));
        // The literal is split because F is a hex digit: joined, the escape would run on and give
        // 0x1F instead of 0x01. The same holds for the C of CHRS below.
        if (h.orig.point) addLine(h.controlLines, "\x01" "FMPT " + std::to_string(h.orig.point));
        if (h.dest.point) addLine(h.controlLines, "\x01TOPT " + std::to_string(h.dest.point));
    }
    if (!msgId.empty()) addLine(h.controlLines, "\x01MSGID: " + msgId);
    if (!parentMsgId.empty()) addLine(h.controlLines, "\x01REPLY: " + parentMsgId);
    bool chrsGiven = false;
    for (const std::string& k : m.kludges) {
        // A CHRS line given as a kludge takes the place of the generated one, so the message does
        // not carry two. The text is still encoded by the charset field.
        if (equalsNoCase(std::string_view(k).substr(0, 5), "CHRS:")) chrsGiven = true;
        addLine(h.controlLines, "\x01" + k);
    }
    if (!m.charset.empty() && !chrsGiven) addLine(h.controlLines, "\x01" "CHRS: " + m.charset);

    // The RFC header block of gated mail, ended by its empty line.
    if (!m.rfcLines.empty()) {
        for (const std::string& line : m.rfcLines) {
            std::string encoded;
            if (!encodeField(line, m, codePage, std::string::npos, encoded, error)) return false;
            addLine(h.rfcLines, encoded);
        }
        addLine(h.rfcLines, "");
    }

    for (const std::string& line : m.body) {
        std::string encoded;
        if (!encodeField(line, m, codePage, std::string::npos, encoded, error)) return false;
        addLine(h.bodyLines, encoded);
    }
    // A message without body text still gets one empty line, so the list is not empty when the
    // base writes it.
    if (h.bodyLines.empty()) addLine(h.bodyLines, "");

    // Echomail that came in from elsewhere carries SEEN-BY and PATH at its end:
    // JAM keeps them in subfields, the other formats in the text.
    if (area.kind() == KindEcho && !local) {
        std::string seenBy, path;
        echoTrailer(h.orig, settings, seenBy, path);
        TextLines& trailer = area.format() == FormatJam ? h.controlLines : h.bodyLines;
        addLine(trailer, seenBy);
        addLine(trailer, "\x01PATH: " + path);
    }
    return true;
}

// Makes the directory if needed and writes all six files anew, emptying those that exist. On
// failure the files made so far stay behind.
bool createHudsonBase(const std::string& directory, std::string& error) {
    if (!directoryExists(directory) && !makePath(directory)) {
        error = "cannot create " + directory;
        return false;
    }
    uint8_t info[hudson::kInfoSize];
    hudson::encodeInfo(hudson::Info{}, info);
    const char* names[] = {hudson::kInfoName,   hudson::kIndexName, hudson::kToIndexName,
                           hudson::kHeaderName, hudson::kTextName,  hudson::kLastReadName};
    for (const char* name : names) {
        std::string file = joinPath(directory, name);
        FILE* f = std::fopen(file.c_str(), "wb");
        bool ok = f != nullptr;
        // Only the info file has content at the start; the others are created empty. Comparing
        // pointers is enough, since the entries of names are those same constants.
        if (ok && name == hudson::kInfoName) ok = std::fwrite(info, 1, sizeof info, f) == sizeof info;
        // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
        // write.
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            error = "cannot create " + file;
            return false;
        }
    }
    return true;
}

bool writeDemoArea(const AreaDef& area, const Settings& settings, int codePage, const DemoAreaSource& source,
                   std::string& error) {
    std::unique_ptr<MsgBase> base = openAreaBase(area, msgBaseConfigFor(area, settings));
    // Reports the base's last error and closes the base. It also serves the case where no base was
    // made, hence the tests for null.
    auto failed = [&](const std::string& what) {
        error = area.tag + ": " + what + " (error " + std::to_string(base ? base->lastError : 0) + ")";
        if (base) base->close();
        return false;
    };
    if (!base) return failed("no message base for this format");
    if (!base->open()) return failed("the base does not open");
    // The code below takes message i of the source to be number i + 1 in the base, which holds
    // only if the base starts empty.
    if (base->count() != 0) return failed("the base is not empty");

    const size_t n = source.messages.size();
    std::vector<std::string> msgIds(n);
    std::vector<int> parent(n, -1);
    std::vector<int> uids(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const DemoMessage& m = source.messages[i];
        msgIds[i] = demoMsgId(area, settings, m);
        if (!m.parentId.empty()) parent[i] = source.find(m.parentId);
        // The parser accepts only earlier messages as parents, so the parent's entry in msgIds is
        // already filled.
        std::string parentId = parent[i] >= 0 ? msgIds[size_t(parent[i])] : std::string();
        if (!buildDemoHeader(area, settings, codePage, m, parentId, msgIds[i], base->header, error)) {
            error = area.tag + ": " + error;
            base->close();
            return false;
        }
        if (!base->write(0)) return failed("message " + m.id + " was not written");
        // The new message is the last one, so its number equals the count. Its uid is what the
        // links store; 0 means "no link" there and is therefore refused as a uid.
        uids[i] = base->relToUid(base->count());
        if (base->count() != int(i + 1) || uids[i] == 0) return failed("message " + m.id + " is not in the base");
        base->closeMessage();
    }

    // Reply links, once every message has its number.
    std::vector<std::vector<size_t>> children(n);
    // Walking in source order keeps each list of answers in that order, so front() is the first
    // answer.
    for (size_t i = 0; i < n; ++i)
        if (parent[i] >= 0) children[size_t(parent[i])].push_back(i);
    for (size_t i = 0; i < n; ++i) {
        // A message with neither parent nor answers keeps the header as first written.
        if (parent[i] < 0 && children[i].empty()) continue;
        int rel = int(i + 1);
        if (!base->select(rel) || !base->read(ReadHeader)) return failed("message " + source.messages[i].id + " does not read");
        MsgHeader& h = base->header;
        h.replyTo = parent[i] >= 0 ? uids[size_t(parent[i])] : 0;
        // Old links are wiped first, so the cases below set only the entries they use.
        for (int32_t& r : h.replies) r = 0;
        h.nextReplyPos = 0;
        switch (area.format()) {
        case FormatFido:
        case FormatHudson:
            // One "next reply" field: the first answer; the rest of the thread is
            // found through the answers' own upward links.
            if (!children[i].empty()) h.replies[0] = uids[children[i].front()];
            break;
        case FormatJam: {
            // First reply here, the further answers chained through each
            // answer's next-reply field.
            int k = 0;
            if (!children[i].empty()) h.replies[k++] = uids[children[i].front()];
            if (parent[i] >= 0) {
                const std::vector<size_t>& siblings = children[size_t(parent[i])];
                for (size_t s = 0; s + 1 < siblings.size(); ++s)
                    if (siblings[s] == i) {
                        // With messages 1, 2 and 3 all answering 0, message 1 points to 2, 2 to 3,
                        // and 3 has no next. The link goes behind the message's own first answer
                        // if it has one; nextReplyPos holds that place counted from 1, so 2 with
                        // an answer and 1 without.
                        h.replies[k] = uids[siblings[s + 1]];
                        h.nextReplyPos = k + 1;
                    }
            }
            break;
        }
        case FormatSquish:
            // Up to nine answers in the header itself.
            for (size_t c = 0; c < children[i].size() && c < 9; ++c) h.replies[c] = uids[children[i][c]];
            break;
        }
        if (!base->rewriteHeader()) return failed("links of " + source.messages[i].id + " not written");
        base->closeMessage();
    }

    // The user's last-read pointer (JAM finds the user's record first).
    base->getLastRead();
    // Turns the index into a message number counted from 1; 0 means that nothing has been read.
    int lastRead = source.lastReadId.empty() ? 0 : source.find(source.lastReadId) + 1;
    if (!base->setLastRead(lastRead)) return failed("last-read pointer not written");
    base->close();
    return true;
}
