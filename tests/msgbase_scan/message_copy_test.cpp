// Copying and moving a message between bases: the control lines land where
// the target format keeps control lines (Squish control area, JAM subfields,
// the top of a *.msg or Hudson text), read here straight from the stored
// files; and a copy that another program overwrites or deletes before it was
// read back never costs the original.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "msgbase/message_copy.h"
#include "msgbase/open_area_base.h"
#include "tests/support/scratch_dir.h"

namespace {

const char* const kMsgId = "2:5020/1 6a5f0e21";
const char* const kReplyId = "2:5020/2 12345678";
// The text and the trailer of the test message as the formats store them.
const std::string kStoredText = "Hello there.\r\r--- test\r * Origin: here (2:5020/1)\r";
const std::string kStoredTrailer = "SEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r";

const char* formatName(int format) {
    switch (format) {
        case FormatFido: return "Fido";
        case FormatHudson: return "Hudson";
        case FormatJam: return "Jam";
        default: return "Squish";
    }
}

// How a message's parts lie in the files of its base: the control lines kept
// apart from the text (Squish control area, JAM subfields as "id data"), the
// stored text with carriage returns, and JAM's two CRCs.
struct Stored {
    std::vector<std::string> apart;
    std::string text;
    uint32_t msgIdCrc = 0;
    uint32_t replyCrc = 0;
};

// The newest message of a JAM base, read from its .jhr and .jdt.
Stored storedJam(const std::string& basePath) {
    Stored s;
    const std::vector<uint8_t> jhr = test_support::readBytes(basePath + ".jhr");
    const std::string jdt = test_support::readFile(basePath + ".jdt");
    size_t last = 0;
    for (size_t at = 1024; at + 76 <= jhr.size(); at += 76 + le::get32(&jhr[at + 8])) last = at;
    if (last == 0) return s;
    const uint8_t* h = &jhr[last];
    s.msgIdCrc = le::get32(h + 16);
    s.replyCrc = le::get32(h + 20);
    s.text = jdt.substr(le::get32(h + 60), le::get32(h + 64));
    const size_t end = last + 76 + le::get32(h + 8);
    for (size_t at = last + 76; at + 8 <= end;) {
        const uint16_t id = le::get16(&jhr[at]);
        const uint32_t length = le::get32(&jhr[at + 4]);
        const std::string data(reinterpret_cast<const char*>(&jhr[at + 8]), length);
        if (id > 3 && id != 6) s.apart.push_back(std::to_string(id) + " " + data);  // not names, addresses, subject
        at += 8 + length;
    }
    return s;
}

// The newest message of a *.msg directory: its text behind the 190-byte header.
Stored storedFido(const std::string& directory, MsgBase& base) {
    Stored s;
    const std::string name = std::to_string(base.relToUid(base.count())) + ".msg";
    const std::string file = test_support::readFile(directory + "/" + name);
    if (file.size() > 190) s.text = file.substr(190, file.find('\0', 190) - 190);
    return s;
}

// The text of a Hudson base that holds one message: msgtxt.bbs, 256-byte
// blocks of a length byte and up to 255 characters.
Stored storedHudson(const std::string& directory) {
    Stored s;
    const std::string blocks = test_support::readFile(directory + "/msgtxt.bbs");
    for (size_t at = 0; at + 256 <= blocks.size(); at += 256)
        s.text += blocks.substr(at + 1, uint8_t(blocks[at]));
    return s;
}

// The newest message of a Squish base, through readRaw (control area and text as stored).
Stored storedSquish(MsgBase& base) {
    Stored s;
    if (base.select(base.count()) != 1 || base.readRaw(0) != 1) return s;
    const std::string control = base.header.rawControl.substr(0, base.header.rawControl.find('\0'));
    for (size_t at = 0; at < control.size();) {
        size_t next = control.find('\x01', at + 1);
        if (next == std::string::npos) next = control.size();
        s.apart.push_back(control.substr(at, next - at));
        at = next;
    }
    s.text = base.header.rawText.substr(0, base.header.rawText.find('\0'));
    base.closeMessage();
    return s;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class MessageCopy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.valid()); }

    AreaDef& area(const std::string& tag, int format) {
        AreaDef& a = areas.emplace_back();
        a.tag = tag;
        a.setType(format, KindEcho);
        a.path = scratch.file(tag);
        if (format == FormatFido || format == FormatHudson) makePath(a.path);
        if (format == FormatHudson) {
            // An empty base: every file there, the counts all zero.
            a.board = 1;
            test_support::writeFile(a.path + "/msginfo.bbs", std::string(406, '\0'));
            for (const char* name : {"msgidx.bbs", "msgtoidx.bbs", "msghdr.bbs", "msgtxt.bbs"})
                test_support::writeFile(a.path + "/" + name, "");
        }
        return a;
    }
    std::unique_ptr<MsgBase> open(const AreaDef& a) {
        std::unique_ptr<MsgBase> base = openAreaBase(a, MsgBaseConfig{});
        EXPECT_TRUE(base && base->open() == 1) << a.tag;
        return base;
    }
    // An echomail message as a tosser stores it: kludges, text, origin,
    // SEEN-BY and PATH; the formats with a control area get the kludges
    // there, JAM the trailer too.
    void writeEcho(MsgBase& base, int format) {
        clearHeader(base.header);
        base.header.from = "Ann Writer";
        base.header.to = "All";
        base.header.subject = "Copied with its kludges";
        base.header.orig = FtnAddress{2, 5020, 1, 0, ""};
        TextLines kludges = {TextLine{std::string("\x01MSGID: ") + kMsgId + "\n"},
                             TextLine{std::string("\x01REPLY: ") + kReplyId + "\n"},
                             TextLine{"\x01PID: Lectern 1.0\n"}, TextLine{"\x01" "CHRS: CP866 2\n"},
                             TextLine{"\x01TZUTC: 0300\n"}};
        TextLines text = {TextLine{"Hello there.\n"}, TextLine{"\n"}, TextLine{"--- test\n"},
                          TextLine{" * Origin: here (2:5020/1)\n"}};
        TextLines trailer = {TextLine{"SEEN-BY: 5020/1 2\n"}, TextLine{"\x01PATH: 5020/1\n"}};
        base.header.controlLines = kludges;
        base.header.bodyLines = text;
        if (format == FormatJam) base.header.controlLines.splice(base.header.controlLines.end(), trailer);
        else base.header.bodyLines.splice(base.header.bodyLines.end(), trailer);
        ASSERT_EQ(base.write(0), 1);
        base.closeMessage();
        clearHeader(base.header);
    }

    test_support::ScratchDir scratch;
    std::deque<AreaDef> areas;  // the bases keep pointers to their areas
};

struct Pair {
    int from;
    int to;
    bool move;
};

void PrintTo(const Pair& p, std::ostream* out) {
    *out << formatName(p.from) << " to " << formatName(p.to) << (p.move ? ", moved" : ", copied");
}

class CopyBetweenFormats : public MessageCopy, public ::testing::WithParamInterface<Pair> {};

TEST_P(CopyBetweenFormats, ControlLinesGoWhereTheTargetKeepsThem) {
    const Pair p = GetParam();
    AreaDef& sourceArea = area("SOURCE", p.from);
    AreaDef& targetArea = area("TARGET", p.to);
    auto source = open(sourceArea);
    auto target = open(targetArea);
    writeEcho(*source, p.from);
    writeEcho(*source, p.from);  // the copy is of the second one

    CopyRequest request;
    request.move = p.move;
    const CopyResult result = copyMessage(*source, source->relToUid(2), *target, request);
    ASSERT_EQ(result.outcome, CopyOutcome::Done);
    EXPECT_EQ(source->count(), p.move ? 1 : 2);
    ASSERT_EQ(target->count(), 1);
    EXPECT_EQ(result.targetNumber, target->relToUid(1));

    const std::string msgId = std::string("\x01MSGID: ") + kMsgId;
    const std::string reply = std::string("\x01REPLY: ") + kReplyId;
    if (p.to == FormatSquish) {
        const Stored s = storedSquish(*target);
        EXPECT_EQ(s.apart, (std::vector<std::string>{msgId, reply, "\x01PID: Lectern 1.0", "\x01" "CHRS: CP866 2",
                                                    "\x01TZUTC: 0300"}));
        // The text keeps only the trailer's SEEN-BY and PATH, at its end.
        EXPECT_EQ(s.text, kStoredText + kStoredTrailer);
    } else if (p.to == FormatJam) {
        const Stored s = storedJam(targetArea.path);
        EXPECT_EQ(s.apart, (std::vector<std::string>{std::string("4 ") + kMsgId, std::string("5 ") + kReplyId,
                                                    "7 Lectern 1.0", "2000 CHRS: CP866 2", "2000 TZUTC: 0300",
                                                    "2001 5020/1 2", "2002 5020/1"}));
        EXPECT_EQ(s.msgIdCrc, nameCrc(kMsgId));
        EXPECT_EQ(s.replyCrc, nameCrc(kReplyId));
        EXPECT_EQ(s.text, kStoredText);
    } else {
        const Stored s = p.to == FormatFido ? storedFido(targetArea.path, *target) : storedHudson(targetArea.path);
        EXPECT_EQ(s.text, msgId + "\r" + reply + "\r\x01PID: Lectern 1.0\r\x01" "CHRS: CP866 2\r\x01TZUTC: 0300\r" +
                              kStoredText + kStoredTrailer);
    }
    // Read back through the base, the copy is the message it came from.
    ASSERT_EQ(target->select(1), 1);
    ASSERT_EQ(target->read(ReadText), 1);
    std::string lines;
    for (const TextLine& l : target->header.bodyLines) lines += l.text;
    EXPECT_EQ(occurrences(lines, "\x01MSGID: "), 1u);
    EXPECT_EQ(occurrences(lines, "SEEN-BY: "), 1u);
    EXPECT_EQ(target->header.replyTo, 0);  // numbers of the source area mean nothing here
    target->closeMessage();
}

INSTANTIATE_TEST_SUITE_P(Formats, CopyBetweenFormats,
                         ::testing::Values(Pair{FormatSquish, FormatSquish, false},
                                           Pair{FormatSquish, FormatSquish, true},
                                           Pair{FormatSquish, FormatJam, false}, Pair{FormatSquish, FormatJam, true},
                                           Pair{FormatJam, FormatFido, false}, Pair{FormatJam, FormatFido, true},
                                           Pair{FormatFido, FormatSquish, false}, Pair{FormatFido, FormatSquish, true},
                                           Pair{FormatJam, FormatJam, true}, Pair{FormatFido, FormatJam, true},
                                           Pair{FormatSquish, FormatHudson, true}, Pair{FormatHudson, FormatJam, true}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return std::string(formatName(info.param.from)) + "To" + formatName(info.param.to) +
                                    (info.param.move ? "Moved" : "Copied");
                         });

// What crashmail does to a *.msg area it tosses into: it listed the directory
// before this program wrote its copy, and creates "its" next file with
// O_CREAT|O_TRUNC over the copy; or a cleaner removes the file.
enum class Peer { Overwrites, Deletes };

void runPeer(Peer peer, const std::string& file) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (peer == Peer::Deletes) _exit(::unlink(file.c_str()) == 0 ? 0 : 1);
        std::string other(190, '\0');
        other.replace(0, 7, "Tosser");
        other.replace(72, 14, "Tossed message");
        other += "Another message that came in.\r";
        other.push_back('\0');
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool ok = fd >= 0 && ::write(fd, other.data(), other.size()) == ssize_t(other.size());
        _exit(ok && ::close(fd) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(MessageCopy, ACopyAnotherProgramReplacesOrRemovesIsReportedAndTheOriginalStays) {
    struct Case {
        Peer peer;
        bool move;
    };
    int run = 0;
    for (const Case c : {Case{Peer::Overwrites, true}, Case{Peer::Deletes, true}, Case{Peer::Overwrites, false}}) {
        SCOPED_TRACE(std::string(c.peer == Peer::Overwrites ? "overwritten" : "deleted") +
                     (c.move ? ", move" : ", copy"));
        ++run;
        AreaDef& sourceArea = area("SOURCE" + std::to_string(run), FormatSquish);
        AreaDef& targetArea = area("NETMAIL" + std::to_string(run), FormatFido);
        auto source = open(sourceArea);
        auto target = open(targetArea);
        writeEcho(*source, FormatSquish);

        CopyRequest request;
        request.move = c.move;
        request.written = [&](MsgBase& written) {
            runPeer(c.peer, targetArea.path + "/" + std::to_string(written.relToUid(written.count())) + ".msg");
        };
        const CopyResult result = copyMessage(*source, source->relToUid(1), *target, request);
        EXPECT_EQ(result.outcome, CopyOutcome::CopyLost);
        ASSERT_EQ(source->count(), 1);
        ASSERT_EQ(source->select(1), 1);
        ASSERT_EQ(source->read(ReadHeader), 1);
        EXPECT_EQ(source->header.subject, "Copied with its kludges");
        source->closeMessage();
    }
}

}  // namespace
