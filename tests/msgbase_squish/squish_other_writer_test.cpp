// Removing while another program is creating a message: its reserved index
// entry (frame 0) must keep its position until that program has filled it in.

#include <sys/wait.h>
#include <unistd.h>

#include "msgbase/squish/squish_test_hooks.h"
#include "squish_peer.h"

using namespace squish_test;

namespace {

constexpr int kMessages = 5;

class SquishOtherWriter : public ::testing::Test {
protected:
    void SetUp() override {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        for (int i = 1; i <= kMessages; ++i) ASSERT_EQ(addMessage(base, "Someone", body(i)), i);
    }
    void TearDown() override { squish::testHooks = {}; }

    static std::string body(int i) { return "message " + std::to_string(i) + "\n"; }
    std::string path() const { return dir.file("area"); }

    // Bodies of all messages, read by the index in order.
    std::vector<std::string> bodies() {
        SquishBase base(path(), 0);
        std::vector<std::string> out;
        if (base.open() != 1) return {"<open failed>"};
        for (int rel = 1; rel <= base.count(); ++rel) {
            base.select(rel);
            out.push_back(readBody(base));
        }
        return out;
    }

    ScratchDir dir;
};

// The pipes between the test and the peer child; the waiting hook has no state of its own.
int toPeer = -1;
int fromPeer = -1;
bool peerFilled = false;

void letPeerFill() {
    if (peerFilled) return;
    peerFilled = true;
    char c = 'g';
    ASSERT_EQ(::write(toPeer, &c, 1), 1);
    ASSERT_EQ(::read(fromPeer, &c, 1), 1);
}

TEST_F(SquishOtherWriter, RemovalWaitsForAReservedEntryAndThePeersMessageLandsInItsSlot) {
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PeerWriter peer(path());
        Reservation r;
        char c = 'r';
        if (!peer.reserve(r) || ::write(up[1], &c, 1) != 1) _exit(1);
        if (::read(down[0], &c, 1) != 1) _exit(2);
        if (!peer.fill(r, "Peer's addressee", "from the peer\r")) _exit(3);
        _exit(::write(up[1], &c, 1) == 1 ? 0 : 4);
    }
    char c;
    ASSERT_EQ(::read(up[0], &c, 1), 1);  // reserved
    toPeer = down[1];
    fromPeer = up[0];
    peerFilled = false;
    squish::testHooks.whileWaiting = letPeerFill;
    {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        EXPECT_EQ(base.count(), kMessages + 1);
        ASSERT_EQ(base.select(2), 1);
        EXPECT_EQ(base.remove(), 1) << "error " << base.lastError;
        EXPECT_TRUE(peerFilled) << "the removal did not wait for the reserved entry";
        letPeerFill();  // so that the peer ends also when the removal went ahead
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(squish::checkBase(path()), "");
    EXPECT_EQ(bodies(), (std::vector<std::string>{body(1), body(3), body(4), body(5), "from the peer\n"}));
}

// A reserved entry that stays unfilled (its program is slow or gone): removing
// in front of it, the reserved message itself, or purging for a new message
// reports the area busy and leaves every byte as it was; appending behind it
// still works, and the peer's message lands in its own slot when it comes.
TEST_F(SquishOtherWriter, AnEntryThatStaysReservedMakesRemovalsBusyAndChangesNothing) {
    PeerWriter peer(path());
    Reservation r;
    ASSERT_TRUE(peer.reserve(r));
    const std::string sqd = readFile(path() + ".sqd");
    const std::string sqi = readFile(path() + ".sqi");

    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), kMessages + 1);
    ASSERT_EQ(base.select(kMessages + 1), 1);
    EXPECT_EQ(base.read(ReadHeader), 0);
    EXPECT_EQ(base.lastError, ErrBusy) << "the row of a message being created shows the area busy";
    EXPECT_EQ(base.remove(), 0);
    EXPECT_EQ(base.lastError, ErrBusy);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.remove(), 0);
    EXPECT_EQ(base.lastError, ErrBusy);
    EXPECT_EQ(base.lockDepth(), 0);
    EXPECT_EQ(readFile(path() + ".sqd"), sqd);
    EXPECT_EQ(readFile(path() + ".sqi"), sqi);
    // A new message that must purge old ones first waits the same way.
    std::string limited = sqd;
    put32(limited, 124, kMessages);
    writeFile(path() + ".sqd", limited);
    EXPECT_EQ(addMessage(base, "Someone", "purging\n"), 0);
    EXPECT_EQ(base.lastError, ErrBusy);
    EXPECT_EQ(readFile(path() + ".sqd"), limited);
    EXPECT_EQ(readFile(path() + ".sqi"), sqi);
    writeFile(path() + ".sqd", sqd);

    ASSERT_EQ(addMessage(base, "Someone", "appended\n"), int(r.uid + 1));
    ASSERT_TRUE(peer.fill(r, "Peer's addressee", "from the peer\r"));
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.remove(), 1) << "error " << base.lastError;
    base.close();
    // The peer's frame was linked behind the appended one, so the chain is not in
    // index order here; each message is where the index says.
    EXPECT_EQ(bodies(),
              (std::vector<std::string>{body(1), body(3), body(4), body(5), "from the peer\n", "appended\n"}));
}

}  // namespace
