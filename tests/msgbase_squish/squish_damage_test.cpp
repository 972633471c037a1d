// Damaged bases: every inconsistency gives its error code, nothing crashes and
// no byte of the files changes.

#include <functional>

#include "squish_test_support.h"

using namespace squish_test;

namespace {

// Damages a small sound base in a chosen way, runs one operation on it and checks that the
// operation fails, that lastError has the expected code and that the three files keep their bytes.
// The fixture builds the base anew for each test, and damages() pairs each change to the file
// contents with the Step that must run into it. The parameterised test applies the change to
// strings, writes them out and compares the files with the same strings after closing. A plain
// test at the end checks that one damaged message does not stop another from being read.
enum class Step { Open, Read, WriteNew, WriteBig, Remove, Replace };

struct Damage {
    const char* name;
    // Gets the whole contents of both files and edits them in place, before any base is opened on
    // them.
    std::function<void(std::string& sqd, std::string& sqi)> mutate;
    Step step;
    // A 1-based relative number; with 0 the test skips select, as for the steps that add a
    // message.
    int rel;  // message the step works on
    int error;
};

// The frame position that index entry rel (1-based) points at.
uint32_t frameOf(const std::string& sqi, int rel) { return get32(sqi, size_t(rel - 1) * 12); }

// A base of three messages (UMSGIDs 1, 4, 5) and a free chain of two frames
// (those of UMSGIDs 2 and 3, in that order).
class SquishDamageBase : public ::testing::Test {
protected:
    void SetUp() override {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        // Message i is filled with the letter 'a' + i, so UMSGID 1 holds b and UMSGID 5 holds f,
        // and the text tells which message was read.
        for (int i = 1; i <= 5; ++i) ASSERT_EQ(addMessage(base, "Someone", std::string(100, char('a' + i)) + "\n"), i);
        for (int i = 0; i < 2; ++i) {
            // The same relative number serves twice: once UMSGID 2 is gone, UMSGID 3 has moved
            // into its place.
            ASSERT_EQ(base.select(2), 1);
            ASSERT_EQ(base.remove(), 1);
        }
        base.close();
        // The base must be sound before it is damaged, or an error could stem from the setup.
        // Different first and last free frames below confirm that the chain has more than one.
        ASSERT_EQ(squish::checkBase(path()), "");
        freeFirst = get32(readFile(path() + ".sqd"), 112);
        freeLast = get32(readFile(path() + ".sqd"), 116);
        ASSERT_NE(freeFirst, freeLast);
    }
    std::string path() const { return dir.file("damaged"); }

    ScratchDir dir;
    uint32_t freeFirst = 0, freeLast = 0;
};

// Only this class takes a parameter, so plain TEST_F cases can use SquishDamageBase without one.
class SquishDamage : public SquishDamageBase, public ::testing::WithParamInterface<Damage> {};

// Damage to the base header or to the index length must show on open. Damage to a frame or its
// index position lets open succeed and shows when the frame is read or its links are followed. The
// size of an added text picks the path: "small" needs 238 + 1 + 7 = 246 bytes and fits the first
// free frame of 341, while 4000 letters fit neither free frame, so the search has to go on along
// the chain and then to the end of the file.
std::vector<Damage> damages() {
    return {
        {"count differs from highest", [](std::string& d, std::string&) { put32(d, 8, 4); }, Step::Open, 0, ErrOpen},
        {"header length too small", [](std::string& d, std::string&) { put16(d, 0, 255); }, Step::Open, 0, ErrOpen},
        {"header length too large", [](std::string& d, std::string&) { put16(d, 0, 1024); }, Step::Open, 0, ErrOpen},
        {"end of file zero", [](std::string& d, std::string&) { put32(d, 120, 0); }, Step::Open, 0, ErrOpen},
        {"free chain end past end of file",
         [](std::string& d, std::string&) { put32(d, 116, get32(d, 120) + 1); }, Step::Open, 0, ErrOpen},
        {"count above the limit",
         [](std::string& d, std::string&) {
             // Highest and next UMSGID rise with the count, so neither the "count differs from
             // highest" rule nor the "next UMSGID below the count" rule is broken here.
             put32(d, 4, 1000001);
             put32(d, 8, 1000001);
             put32(d, 20, 1000002);
         },
         Step::Open, 0, ErrOpen},
        {"next UMSGID below the count", [](std::string& d, std::string&) { put32(d, 20, 1); }, Step::Open, 0, ErrOpen},
        {"index shorter than count x 12", [](std::string&, std::string& i) { i.resize(24); }, Step::Open, 0, ErrOpen},
        {"base header cut short", [](std::string& d, std::string&) { d.resize(100); }, Step::Open, 0, ErrOpen},
        {"frame identifier wrong",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 2), 0x12345678); }, Step::Read, 2, ErrOpen},
        {"frame position inside the base header",
         [](std::string&, std::string& i) { put32(i, 12, 100); }, Step::Read, 2, ErrRange},
        {"frame position past the end of the file",
         [](std::string& d, std::string& i) { put32(i, 12, uint32_t(d.size()) + 10); }, Step::Read, 2, ErrOpen},
        {"control length larger than the frame",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 2) + 20, 0x7FFFFFF0); }, Step::Read, 2, ErrFrame},
        {"message length larger than the frame",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 2) + 16, get32(d, frameOf(i, 2) + 12) + 1); },
         Step::Read, 2, ErrFrame},
        {"message shorter than its header",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 2) + 16, 100); }, Step::Read, 2, ErrFrame},
        {"frame length past the end of the file",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 3) + 12, 0xFFFFFF00); }, Step::Read, 3, ErrOpen},
        {"free chain loops",
         [](std::string& d, std::string&) { put32(d, get32(d, 116) + 4, get32(d, 112)); }, Step::WriteBig, 0, ErrOpen},
        {"message frame in the free chain",
         [](std::string& d, std::string&) { put16(d, get32(d, 112) + 24, 0); }, Step::WriteNew, 0, ErrOpen},
        {"free frame whose neighbour does not point back",
         [](std::string& d, std::string&) { put32(d, get32(d, 116) + 8, 0); }, Step::WriteNew, 0, ErrOpen},
        {"message back link wrong",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 2) + 8, 0); }, Step::Remove, 2, ErrOpen},
        {"message linked to itself",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 2) + 4, frameOf(i, 2)); }, Step::Remove, 2, ErrOpen},
        {"last message frame continues to the first",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 3) + 4, frameOf(i, 1)); }, Step::WriteBig, 0, ErrOpen},
        {"end of file inside the last frame",
         [](std::string& d, std::string& i) { put32(d, 120, frameOf(i, 3) + 40); }, Step::WriteBig, 0, ErrOpen},
        {"replacing a message whose neighbour is damaged",
         [](std::string& d, std::string& i) { put32(d, frameOf(i, 1) + 4, 0); }, Step::Replace, 2, ErrOpen},
        {"free chain with a first frame and no last one",
         [](std::string& d, std::string&) { put32(d, 116, 0); }, Step::Remove, 2, ErrOpen},
        {"replacing while the free chain has no last frame",
         [](std::string& d, std::string&) { put32(d, 116, 0); }, Step::Replace, 2, ErrOpen},
    };
}

TEST_P(SquishDamage, GivesItsErrorAndChangesNothing) {
    const Damage& damage = GetParam();
    std::string sqd = readFile(path() + ".sqd");
    std::string sqi = readFile(path() + ".sqi");
    // The changed strings stay as the reference: at the end the files must equal the damaged
    // contents, since nothing may be repaired on the way.
    damage.mutate(sqd, sqi);
    writeFile(path() + ".sqd", sqd);
    writeFile(path() + ".sqi", sqi);
    const std::string sql = readFile(path() + ".sql");

    SquishBase base(path(), 0);
    int result = base.open();
    if (damage.step == Step::Open) {
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(base.isOpen());
    } else {
        ASSERT_EQ(result, 1) << "error " << base.lastError;
        if (damage.rel) {
            // Selecting a damaged message still succeeds; reporting the damage is left to the step
            // that follows.
            ASSERT_EQ(base.select(damage.rel), 1);
        }
        switch (damage.step) {
        case Step::Read: result = base.read(ReadText); break;
        case Step::WriteNew: result = addMessage(base, "X", "small\n"); break;
        case Step::WriteBig: result = addMessage(base, "X", std::string(4000, 'z') + "\n"); break;
        case Step::Remove: result = base.remove(); break;
        case Step::Replace:
            // The message itself must still read, which also fills the header for the write. 4000
            // letters cannot stay in a frame of 341 bytes, so the message has to move and its
            // neighbours' links come into play.
            ASSERT_EQ(base.read(ReadText), 1);
            base.header.bodyLines = lines({std::string(4000, 'r').c_str()});
            result = base.write(1);
            break;
        case Step::Open: break;
        }
        EXPECT_EQ(result, 0);
        // A failed step must have given back its locks as well, or other programs would stay shut
        // out.
        EXPECT_EQ(base.lockDepth(), 0);
    }
    EXPECT_EQ(base.lastError, damage.error);
    // Closing comes before the comparison because close may write too, as when it cuts an index
    // that is too long.
    base.close();
    EXPECT_EQ(readFile(path() + ".sqd"), sqd) << ".sqd changed";
    EXPECT_EQ(readFile(path() + ".sqi"), sqi) << ".sqi changed";
    EXPECT_EQ(readFile(path() + ".sql"), sql) << ".sql changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, SquishDamage, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "end of file zero" becomes end_of_file_zero; no two rows may end up
                             // with the same name. The cast keeps the argument in the range
                             // isalnum accepts.
                             for (const char* p = info.param.name; *p; ++p)
                                 name.push_back(std::isalnum(uint8_t(*p)) ? *p : '_');
                             return name;
                         });

// The rest of a base stays usable next to a damaged message.
TEST_F(SquishDamageBase, OtherMessagesStayReadable) {
    std::string sqd = readFile(path() + ".sqd");
    std::string sqi = readFile(path() + ".sqi");
    // Only the identifier of the second message's frame is wiped. Message 3 is found through its
    // own index entry, so it must still read.
    put32(sqd, frameOf(sqi, 2), 0);
    writeFile(path() + ".sqd", sqd);
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.read(ReadText), 0);
    ASSERT_EQ(base.select(3), 1);
    EXPECT_EQ(readBody(base), std::string(100, 'f') + "\n");
}

}  // namespace
