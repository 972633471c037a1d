// Reading, writing, replacing, removing, locking and renumbering *.msg messages.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "msgbase/fido/fido_base.h"
#include "tests/interop/support/temp_dir.h"
#include "tests/msgbase_fido/fido_test_support.h"

namespace {

// Runs FidoBase on real directories of numbered .msg files and checks the outcome both through the
// base's fields and in the bytes on disk. A test usually writes raw files, opens a base, selects a
// message by its relative number, which is its position from 1 in ascending file numbers, and then
// works on it through the shared header buffer. Reading needs a current message, left by select or
// by a write. The stored header takes 190 bytes and the text follows, so the fixed offsets in the
// checks all count from the start of the file.
class FidoBaseTest : public ::testing::Test {
protected:
    // A base opened by a test is a local of the test body, so it is destroyed before this member
    // and the directory outlives it.
    TempDir temp{"lectrn-fido"};
    std::string dir() const { return temp.path(); }
    std::string file(int n) const { return dir() + "/" + std::to_string(n) + ".msg"; }

    // A base opened on the directory; messages must exist before.
    std::unique_ptr<FidoBase> openBase(int user = 0) {
        auto base = std::make_unique<FidoBase>(dir(), "lastread", user);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(base->open(), 1);
        return base;
    }
    static std::vector<std::string> texts(const TextLines& lines) {
        std::vector<std::string> out;
        for (const TextLine& l : lines) out.push_back(l.text);
        return out;
    }
    // Looks at the owner's write bit in the mode instead of trying to open the file, so the answer
    // is the same when the tests run as root. A file that cannot be examined counts as not
    // writable.
    bool writable(int n) const {
        struct stat st {};
        return ::stat(file(n).c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
    }
};

TEST_F(FidoBaseTest, ReadsEveryHeaderFieldOfAStoredMessage) {
    RawMsg m;
    // The length 21 is 12 letters, the NUL and 8 bytes behind it; without it the string would end
    // at the NUL and the test would lose its point.
    m.from = std::string("Alice Sender\0garbage!", 21);  // tossers leave bytes behind the NUL
    m.to = "Bob Receiver";
    // The longest subject that fits: 71 characters and a NUL fill the 72 bytes from offset 72 up
    // to the date at 144.
    m.subject = std::string(71, 's');
    m.date = "05 Jan 05  13:14:15";
    m.timesRead = 3;
    m.destNode = 100;
    m.origNode = 200;
    m.cost = 7;
    m.origNet = 5020;
    m.destNet = 5021;
    // The day sits in the low five bits, the month, counted from 1, in the next four, and the
    // years since 1980 above them: 17 + 96 + 12800 = 12913.
    m.arrivalDate = uint16_t(17 | (3 << 5) | (25 << 9));  // 17 Mar 2005
    m.arrivalTime = uint16_t(9 | (30 << 5) | (12 << 11));
    m.replyTo = 4;
    m.nextReply = 9;
    m.attributes = 0x0001 | 0x0100;  // PVT LOC
    m.text = "\x01MSGID: 2:5020/200 1\rfirst\r\nsecond\r";
    writeRawMsg(dir(), "7.msg", m);
    auto base = openBase();
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    const MsgHeader& h = base->header;
    EXPECT_EQ(h.from, "Alice Sender");
    EXPECT_EQ(h.to, "Bob Receiver");
    EXPECT_EQ(h.subject, std::string(71, 's'));
    EXPECT_EQ(h.written, (DateTime{15, 14, 13, 5, 0, 105}));
    EXPECT_EQ(h.timesRead, 3);
    EXPECT_EQ(h.cost, 7);
    EXPECT_EQ(h.orig.net, 5020);
    EXPECT_EQ(h.orig.node, 200);
    EXPECT_EQ(h.dest.net, 5021);
    EXPECT_EQ(h.dest.node, 100);
    EXPECT_EQ(h.orig.zone, 0);  // zones and points only come from control lines
    EXPECT_EQ(h.arrived.day, 17);
    EXPECT_EQ(h.arrived.month, 2);
    // The arrival year stays as stored, 25 counted from 1980, whereas the written year above is
    // 105 counted from 1900. The month is converted, from 3 to 2.
    EXPECT_EQ(h.arrived.year, 25);
    EXPECT_EQ(h.arrived.hours, 12);
    EXPECT_EQ(h.arrived.minutes, 30);
    EXPECT_EQ(h.arrived.seconds, 9);
    EXPECT_EQ(h.arrivedValid, 0);
    EXPECT_EQ(h.replyTo, 4);
    EXPECT_EQ(h.replies[0], 9);
    // The stored word has two bits but three attributes come back: AttrUnsent is derived from the
    // local bit when neither sent nor received is set.
    EXPECT_EQ(h.attributes, uint32_t(AttrPrivate | AttrLocal | AttrUnsent));
    // The number comes from the file name 7.msg, while relNumber is the position in the directory,
    // here the first.
    EXPECT_EQ(h.number, 7);
    EXPECT_EQ(h.relNumber, 1);
    // Counts the stored bytes, including line feeds that the parsed lines drop, plus the closing
    // NUL.
    EXPECT_EQ(h.textSize, int32_t(m.text.size() + 1));
    // The control line stays in front of the body lines here; this read does not sort it into a
    // list of its own.
    EXPECT_EQ(texts(h.bodyLines), (std::vector<std::string>{"\x01MSGID: 2:5020/200 1\n", "first\n", "second\n"}));
}

TEST_F(FidoBaseTest, StoredAttributeBitsMapToTheirAttributes) {
    // Bit 0x0100 is left out because reading it gives two attributes, local and unsent, which
    // breaks the one-to-one check; the next test covers it.
    const std::pair<uint16_t, uint32_t> table[] = {
        {0x0001, AttrPrivate},   {0x0002, AttrCrash},       {0x0004, AttrReceived},   {0x0008, AttrSent},
        {0x0010, AttrFileAttach}, {0x0020, AttrForward},    {0x0040, AttrOrphan},     {0x0080, AttrKillSent},
        {0x0200, AttrHold},      {0x0400, AttrDirect},      {0x0800, AttrFileRequest}, {0x1000, AttrReturnReq},
        {0x2000, AttrIsReturn},  {0x4000, AttrAuditReq},    {0x8000, AttrUpdateReq},
    };
    for (auto [word, attribute] : table) {
        SCOPED_TRACE(word);
        // Each row gets its own directory, so its message is always relative number 1 and no
        // earlier file can be read by mistake.
        TempDir d("lectrn-fido-attr");
        RawMsg m;
        m.attributes = word;
        writeRawMsg(d.path(), "2.msg", m);
        FidoBase base(d.path(), "lastread", 0);
        ASSERT_EQ(base.open(), 1);
        ASSERT_EQ(base.select(1), 1);
        ASSERT_EQ(base.read(ReadHeader), 1);
        EXPECT_EQ(base.header.attributes, attribute);
        // and back: the written word holds exactly that bit
        ASSERT_EQ(base.rewriteHeader(), 1);
        EXPECT_EQ(word16(readFile(d / "2.msg"), 186), word);
    }
}

TEST_F(FidoBaseTest, UnsentOnlyForLocalMessagesNotSentNorReceived) {
    const std::pair<uint16_t, bool> cases[] = {
        {0x0100, true}, {0x0100 | 0x0008, false}, {0x0100 | 0x0004, false}, {0x0000, false}};
    // Files 2 to 5 are written in table order, so relative number rel belongs to row rel - 1 in
    // the loop below.
    int n = 2;
    for (auto [word, _] : cases) {
        RawMsg m;
        m.attributes = word;
        writeRawMsg(dir(), std::to_string(n++) + ".msg", m);
    }
    auto base = openBase();
    for (int rel = 1; rel <= 4; ++rel) {
        ASSERT_EQ(base->select(rel), 1);
        ASSERT_EQ(base->read(ReadHeader), 1);
        EXPECT_EQ(hasAttribute(base->header, AttrUnsent), cases[rel - 1].second) << rel;
    }
}

TEST_F(FidoBaseTest, HeaderOnlyReadsAndToHash) {
    RawMsg m;
    m.to = "Bob Receiver";
    writeRawMsg(dir(), "2.msg", m);
    m.to = "Carol";
    m.attributes = 0x0004;  // received
    writeRawMsg(dir(), "3.msg", m);
    auto base = openBase();
    ASSERT_EQ(base->select(1), 1);
    for (int flags : {int(ReadHeader), int(ReadReplyChain), ReadReplyChain | ReadHeader}) {
        // Old lines are planted before each read, so a read without text must actively clear them
        // and not merely leave the list alone.
        base->header.bodyLines = {TextLine{"old\n"}};
        ASSERT_EQ(base->read(flags), 1);
        EXPECT_TRUE(base->header.bodyLines.empty()) << flags;
        EXPECT_EQ(base->header.textSize, 0);
    }
    ASSERT_EQ(base->read(ReadHeader), 1);
    ASSERT_EQ(base->select(2), 1);
    ASSERT_EQ(base->read(ReadToHash), 1);
    // A received message gives -1 instead of a hash, so callers have to treat that value as a
    // marker and not compare it with a name.
    EXPECT_EQ(base->header.toHash, -1);
    // The selected message is addressed to Carol, yet the name from the previous read is still
    // here: this flag fills toHash without loading the other header fields.
    EXPECT_EQ(base->header.to, "Bob Receiver");  // the rest of the header stays
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadToHash), 1);
    EXPECT_EQ(base->header.toHash, int32_t(squishHash("Bob Receiver")));
}

TEST_F(FidoBaseTest, WrittenFileHasTheStoredLayout) {
    auto base = openBase();
    clearHeader(base->header);
    MsgHeader& h = base->header;
    h.from = std::string(40, 'f');  // cut to 35 characters
    h.to = "Bob";
    h.subject = "Hi";
    h.orig = FtnAddress{2, 5020, 200, 3, ""};
    h.dest = FtnAddress{2, 5021, 100, 0, ""};
    h.written = DateTime{5, 4, 3, 2, 11, 126};
    h.arrived = DateTime{9, 30, 12, 17, 2, 25};
    h.timesRead = 1;
    h.cost = 2;
    h.replyTo = 11;
    h.replies[0] = 12;
    h.attributes = AttrLocal | AttrPrivate | AttrUnsent | AttrLocked | AttrXma;  // the last three are not stored
    h.controlLines = {TextLine{"\x01MSGID: 2:5020/200.3 1\n"}, TextLine{""}};
    h.rfcLines = {TextLine{"From: a@b\n"}};
    h.bodyLines = {TextLine{"Body\n"}, TextLine{"\n"}, TextLine{"end"}};
    ASSERT_EQ(base->write(0), 1);
    EXPECT_EQ(base->count(), 1);
    EXPECT_EQ(base->current, 1);
    std::string b = readFile(file(2));
    ASSERT_GE(b.size(), 190u);
    EXPECT_EQ(b.substr(0, 36), std::string(35, 'f') + '\0');
    EXPECT_EQ(b.substr(36, 4), std::string("Bob\0", 4));
    EXPECT_EQ(b.substr(144, 20), std::string("02 Dec 26  03:04:05\0", 20));
    // The address words are not grouped by side: the nodes are stored destination first (100, then
    // 200), but the nets origin first (5020, then 5021). Swapping one pair would send the message
    // the wrong way.
    EXPECT_EQ(word16(b, 164), 1);
    EXPECT_EQ(word16(b, 166), 100);
    EXPECT_EQ(word16(b, 168), 200);
    EXPECT_EQ(word16(b, 170), 2);
    EXPECT_EQ(word16(b, 172), 5020);
    EXPECT_EQ(word16(b, 174), 5021);
    // These four bytes are zero although the header holds zone 2 and point 3; in this file those
    // numbers appear just in the text of the MSGID line.
    EXPECT_EQ(b.substr(176, 4), std::string(4, '\0'));
    EXPECT_EQ(word16(b, 180), 17 | (3 << 5) | (25 << 9));
    EXPECT_EQ(word16(b, 182), (30 << 5) | (12 << 11));  // no seconds kept
    EXPECT_EQ(word16(b, 184), 11);
    // Local 0x0100 and private 0x0001 make 0x0101.
    EXPECT_EQ(word16(b, 186), 0x0101);
    EXPECT_EQ(word16(b, 188), 12);
    // The lines take 23 + 10 + 5 + 1 + 3 bytes and the closing NUL makes 43. The empty second
    // control line adds nothing, not even a carriage return.
    EXPECT_EQ(b.substr(190), std::string("\x01MSGID: 2:5020/200.3 1\rFrom: a@b\rBody\r\rend\0", 43));
    // Nothing else was left in the directory.
    EXPECT_EQ(directoryNames(dir()), (std::vector<std::string>{"2.msg"}));
}

TEST_F(FidoBaseTest, NewMessageNumbers) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, size_t>> files;  // name, size
        int expected;
    };
    // A file of 20 bytes is too short to be a message, so it is not counted, but its name is still
    // taken and must not be overwritten. Hence 5.msg with a short 6.msg leads to 7, in whatever
    // case the name is spelled.
    const Case cases[] = {
        {"empty directory starts at 2", {}, 2},
        {"one above the highest", {{"1.msg", 200}, {"5.msg", 200}}, 6},
        {"a short file takes its name", {{"1.msg", 200}, {"5.msg", 200}, {"6.msg", 20}}, 7},
        {"an upper-case name is taken too", {{"5.msg", 200}, {"6.MSG", 20}}, 7},
        {"1.msg alone still gives 2", {{"1.msg", 200}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d("lectrn-fido-new");
        for (const auto& [name, size] : c.files) {
            RawMsg m;
            std::string bytes = m.bytes();
            // Cuts the sample message to a stub or pads it with blanks, depending on the size the
            // row asks for.
            bytes.resize(size, ' ');
            writeFile(d / name, bytes);
        }
        FidoBase base(d.path(), "lastread", 0);
        ASSERT_EQ(base.open(), 1);
        int before = base.count();
        clearHeader(base.header);
        base.header.subject = "new";
        ASSERT_EQ(base.write(0), 1);
        // Short files are missing from both counts, so the count grows by exactly one even where
        // the new number skips over such a file.
        EXPECT_EQ(base.count(), before + 1);
        EXPECT_EQ(base.relToUid(base.count()), c.expected);
        EXPECT_EQ(base.current, before + 1);
        EXPECT_EQ(readFile(d / (std::to_string(c.expected) + ".msg")).substr(72, 4), std::string("new\0", 4));
        // the file is current: it reads back without select
        ASSERT_EQ(base.read(ReadHeader), 1);
        EXPECT_EQ(base.header.subject, "new");
    }
}

TEST_F(FidoBaseTest, ReplaceRewritesTheWholeMessageInPlaceOfTheOld) {
    RawMsg m;
    // Much longer than its replacement, so any tail of the old text left in the file would show up
    // in the size check.
    m.text = std::string(5000, 'x') + "\r";
    writeRawMsg(dir(), "3.msg", m);
    writeRawMsg(dir(), "4.msg", RawMsg{});
    ::chmod(file(3).c_str(), 0640);
    auto base = openBase();
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    base->header.subject = "Changed";
    base->header.bodyLines = {TextLine{"short\n"}};
    ASSERT_EQ(base->write(1), 1);
    EXPECT_EQ(base->count(), 2);
    EXPECT_EQ(base->current, 1);
    std::string b = readFile(file(3));
    // The header's 190 bytes, then "short", a carriage return and the closing NUL.
    EXPECT_EQ(b.size(), 190u + 7u);
    EXPECT_EQ(b.substr(190), std::string("short\r\0", 7));
    EXPECT_EQ(b.substr(72, 8), std::string("Changed\0", 8));
    struct stat st {};
    ASSERT_EQ(::stat(file(3).c_str(), &st), 0);
    // A replaced message must keep the mode it had, here 0640, or other users of the area could
    // lose or gain access through an edit.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(directoryNames(dir()), (std::vector<std::string>{"3.msg", "4.msg"}));
    ASSERT_EQ(base->read(ReadText), 1);
    EXPECT_EQ(texts(base->header.bodyLines), std::vector<std::string>{"short\n"});
}

TEST_F(FidoBaseTest, RewriteHeaderLeavesTheTextAlone) {
    RawMsg m;
    m.text = "keep\x8Dthis\r\x01odd\r";
    writeRawMsg(dir(), "2.msg", m);
    auto base = openBase();
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    base->header.attributes |= AttrReceived;
    base->header.timesRead = 9;
    // Text was read and parsed before this call, but the stored bytes from offset 190 on must stay
    // identical, down to the closing NUL.
    ASSERT_EQ(base->rewriteHeader(), 1);
    std::string b = readFile(file(2));
    EXPECT_EQ(b.substr(190), m.text + '\0');
    EXPECT_EQ(word16(b, 186), 0x0004);
    EXPECT_EQ(word16(b, 164), 9);
}

// A reply is written into the area of the message it answers: the writer's
// own header goes in whole while the base's buffer holds the answered one,
// and neither the writer's value nor a later read is touched by the other.
TEST_F(FidoBaseTest, WritersHandTheirOwnHeaderToTheBase) {
    RawMsg answered;
    answered.subject = "Question";
    answered.text = "Why?\r";
    writeRawMsg(dir(), "2.msg", answered);
    auto base = openBase();
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);

    MsgHeader reply;
    reply.from = "Bob Receiver";
    reply.to = "Alice Sender";
    reply.subject = "Re: Question";
    reply.attributes = AttrLocal;
    reply.bodyLines = {TextLine{"Because.\n"}};
    ASSERT_EQ(writeMessage(*base, reply, 0), 1);
    // The base's buffer is left without body lines after the write, while the caller's own reply
    // keeps its text, as the next check shows.
    EXPECT_TRUE(base->header.bodyLines.empty());
    EXPECT_EQ(texts(reply.bodyLines), std::vector<std::string>{"Because.\n"});
    base->closeMessage();

    ASSERT_EQ(base->count(), 2);
    ASSERT_EQ(base->select(2), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    EXPECT_EQ(base->header.subject, "Re: Question");
    EXPECT_EQ(texts(base->header.bodyLines), std::vector<std::string>{"Because.\n"});
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    EXPECT_EQ(base->header.subject, "Question");
    EXPECT_EQ(texts(base->header.bodyLines), std::vector<std::string>{"Why?\n"});

    // A header rewritten from a kept copy: the copy's fields, the stored text.
    MsgHeader marked = base->header;
    // Emptied to prove that the rewrite takes the text from the file: the stored "Why?" has to
    // survive a header that carries no lines.
    marked.bodyLines.clear();
    marked.timesRead = 4;
    // Makes the buffer differ from the copy, so the subject found on disk tells which of the two
    // was written.
    base->header.subject = "changed in the buffer only";
    ASSERT_EQ(rewriteMessageHeader(*base, marked), 1);
    std::string stored = readFile(file(2));
    EXPECT_EQ(word16(stored, 164), 4);
    EXPECT_EQ(stored.substr(72, 9), std::string("Question") + '\0');
    EXPECT_EQ(stored.substr(190), answered.text + '\0');

    // Failures come back as the operation's result and error.
    base->closeMessage();
    // With no message open the rewrite fails with ErrWrite, whereas a read in the same state
    // reports ErrOpen.
    EXPECT_EQ(rewriteMessageHeader(*base, marked), 0);
    EXPECT_EQ(base->lastError, ErrWrite);
}

TEST_F(FidoBaseTest, RemoveDeletesAndShiftsLaterMessages) {
    for (int n : {2, 4, 6}) writeRawMsg(dir(), std::to_string(n) + ".msg", RawMsg{});
    auto base = openBase();
    // Relative number 2 is file 4.msg. Once it is gone, 6.msg moves up to relative number 2 but
    // keeps its file name.
    ASSERT_EQ(base->select(2), 1);
    ASSERT_EQ(base->remove(), 1);
    EXPECT_EQ(base->count(), 2);
    EXPECT_EQ(base->relToUid(2), 6);
    EXPECT_EQ(base->uidToRel(4), 0);
    EXPECT_EQ(directoryNames(dir()), (std::vector<std::string>{"2.msg", "6.msg"}));
    // A new message after removing the highest gets the number after the new highest.
    ASSERT_EQ(base->select(2), 1);
    ASSERT_EQ(base->remove(), 1);
    clearHeader(base->header);
    ASSERT_EQ(base->write(0), 1);
    EXPECT_EQ(base->relToUid(2), 3);

    // Another program deleted the file meanwhile: error 2, the table stays.
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(::unlink(file(2).c_str()), 0);
    EXPECT_EQ(base->remove(), 0);
    EXPECT_EQ(base->lastError, ErrOpen);
    EXPECT_EQ(base->count(), 2);
}

TEST_F(FidoBaseTest, SelectRangeAndCloseMessage) {
    for (int n : {3, 9}) writeRawMsg(dir(), std::to_string(n) + ".msg", RawMsg{});
    auto base = openBase();
    ASSERT_EQ(base->select(2), 1);
    for (int rel : {0, 3, -1}) {
        // Reset on each pass, so ErrRange is known to come from this call and not from the one
        // before.
        base->lastError = 0;
        EXPECT_EQ(base->select(rel), 0);
        EXPECT_EQ(base->lastError, ErrRange);
        EXPECT_EQ(base->current, 2);
    }
    // Both lookups answer 0 for something that does not exist; relative numbers start at 1, so 0
    // cannot be mistaken for a message.
    EXPECT_EQ(base->relToUid(0), 0);
    EXPECT_EQ(base->relToUid(3), 0);
    EXPECT_EQ(base->uidToRel(0), 0);
    EXPECT_EQ(base->uidToRel(9), 2);
    // The first call closes the open message and returns 1; the second finds nothing to close and
    // returns 0.
    EXPECT_EQ(base->closeMessage(), 1);
    EXPECT_EQ(base->closeMessage(), 0);
    EXPECT_EQ(base->read(ReadHeader), 0);  // nothing open
    EXPECT_EQ(base->lastError, ErrOpen);
}

TEST_F(FidoBaseTest, LockTakesLocalAndWritePermissionUnlockGivesThemBack) {
    RawMsg m;
    m.attributes = 0x0100 | 0x0001;
    writeRawMsg(dir(), "2.msg", m);
    writeRawMsg(dir(), "3.msg", m);
    // Kept whole, because unlocking has to restore every byte of the file and not just the
    // attribute word.
    const std::string original = readFile(file(2));
    auto base = openBase();

    // Selecting while nothing is locked changes no file.
    ASSERT_EQ(base->select(1), 1);
    EXPECT_EQ(readFile(file(2)), original);

    // Locking changes two things on disk: the write permission goes, and the local bit is cleared,
    // which turns 0x0101 into 0x0001. The base remembers the relative number in lockedIndex, where
    // 0 means no lock.
    ASSERT_EQ(base->lockMessage(), 1);
    EXPECT_EQ(base->lockedIndex, 1);
    EXPECT_FALSE(writable(2));
    EXPECT_EQ(word16(readFile(file(2)), 186), 0x0001);
    ASSERT_EQ(base->read(ReadHeader), 1);
    // The lock has no bit in the stored word, which is 0x0001 here; the reader reports it for a
    // file without write permission.
    EXPECT_TRUE(hasAttribute(base->header, AttrLocked));
    EXPECT_FALSE(hasAttribute(base->header, AttrLocal));
    EXPECT_FALSE(hasAttribute(base->header, AttrUnsent));  // a tosser leaves it alone

    // Selecting another message keeps the lock; selecting the locked one undoes it.
    ASSERT_EQ(base->select(2), 1);
    EXPECT_FALSE(writable(2));
    // Selecting the locked message is itself an unlock, so code that wants to keep the lock must
    // not select that message again.
    ASSERT_EQ(base->select(1), 1);
    EXPECT_EQ(base->lockedIndex, 0);
    EXPECT_TRUE(writable(2));
    EXPECT_EQ(readFile(file(2)), original);

    ASSERT_EQ(base->lockMessage(), 1);
    ASSERT_EQ(base->unlockMessage(), 1);
    EXPECT_EQ(readFile(file(2)), original);
    EXPECT_TRUE(writable(2));
    // The reopened file is the current message again.
    ASSERT_EQ(base->read(ReadHeader), 1);
    EXPECT_TRUE(hasAttribute(base->header, AttrLocal));
}

// A file that is already read-only belongs to another program's lock. Locking it still returns 1
// and sets lockedIndex, but unlocking must give back neither the write permission nor any saved
// bits, so the word stays 0x0100.
TEST_F(FidoBaseTest, MessageProtectedBySomeoneElseStaysProtected) {
    RawMsg m;
    m.attributes = 0x0100;
    writeRawMsg(dir(), "2.msg", m);
    ::chmod(file(2).c_str(), 0444);
    auto base = openBase();
    base->savedLockBits = 0;  // stale bits must not reach the file
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->lockMessage(), 1);
    EXPECT_EQ(base->lockedIndex, 1);
    ASSERT_EQ(base->unlockMessage(), 1);
    EXPECT_EQ(base->lockedIndex, 0);
    EXPECT_FALSE(writable(2));
    EXPECT_EQ(word16(readFile(file(2)), 186), 0x0100);
}

TEST_F(FidoBaseTest, RenumberCloseGapsWithoutReplacingFiles) {
    for (int n : {3, 7, 8}) {
        RawMsg m;
        // The old number goes into the subject, so the check on 2.msg can prove that it is the
        // former 7.msg and that the order was kept.
        m.subject = "was " + std::to_string(n);
        writeRawMsg(dir(), std::to_string(n) + ".msg", m);
    }
    {
        auto base = openBase();
        ASSERT_EQ(base->renumber(), 1);
        EXPECT_EQ(base->relToUid(1), 1);
        EXPECT_EQ(base->relToUid(3), 3);
        EXPECT_EQ(directoryNames(dir()), (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
        EXPECT_EQ(readFile(file(2)).substr(72, 6), std::string("was 7\0", 6));
    }
    // A short file on 1.msg is no message but must survive; the order stays ascending.
    TempDir d("lectrn-fido-renumber");
    writeFile(d / "1.msg", "stub");
    for (int n : {3, 7, 8}) writeRawMsg(d.path(), std::to_string(n) + ".msg", RawMsg{});
    FidoBase base(d.path(), "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    // The stub blocks number 1, so the result is 0, yet the moves that were possible remain: 7.msg
    // is gone and 2.msg exists. A failed renumbering is therefore not undone.
    EXPECT_EQ(base.renumber(), 0);
    EXPECT_EQ(readFile(d / "1.msg"), "stub");
    std::vector<int> numbers;
    // The table must match the directory even after a partial run, and stay ascending, since
    // relative numbers are positions in it.
    for (int rel = 1; rel <= base.count(); ++rel) numbers.push_back(base.relToUid(rel));
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 8}));
    EXPECT_EQ(directoryNames(d.path()), (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "8.msg"}));
}

}  // namespace
