/*
 * Runs two stress loops on real processes and prints what they find to stderr; message losses and
 * unsound bases are counted, not asserted. The first lets a child process add messages through
 * PeerWriter while the parent removes old ones, then looks for each of the child's messages. The
 * second kills a child at a random moment during removals and additions, reopens the base and
 * checks it.
 */
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>
#include <random>
#include "squish_peer.h"
using namespace squish_test;
namespace {
TEST(Measure, ConcurrentPeerAndRemovals) {
    int lostTotal = 0, runs = 0, badRuns = 0;
    for (int run = 0; run < 6; ++run) {
        ScratchDir dir;
        const std::string path = dir.file("a");
        {
            SquishBase base(path, 0);
            ASSERT_EQ(base.open(), 1);
            for (int i = 0; i < 300; ++i) addMessage(base, "X", "old " + std::to_string(i) + "\n");
        }
        const int kPeer = 300;
        pid_t child = fork();
        if (child == 0) {
            PeerWriter peer(path);
            // Seeding with the run number gives each run its own pauses, the same ones every time
            // the test is started.
            std::mt19937 rng(run);
            for (int i = 0; i < kPeer; ++i) {
                Reservation r;
                // A failed reservation is not retried, so its message is later counted among the
                // lost ones.
                if (!peer.reserve(r)) continue;
                ::usleep(rng() % 3000);
                // The body ends in \r here but reads back with \n, which is why the search below
                // uses \n.
                peer.fill(r, "P", "peer " + std::to_string(i) + "\r");
                ::usleep(rng() % 2000);
            }
            // _exit ends the child without running destructors, so it does not clean up objects it
            // shares with the parent, such as the scratch directory.
            _exit(0);
        }
        {
            SquishBase base(path, 0);
            ASSERT_EQ(base.open(), 1);
            // 250 removals against 300 old messages leave some old ones in front, so the removals
            // should not reach the peer's.
            for (int i = 0; i < 250; ++i) {
                if (base.count() < 1) break;
                base.select(1);
                std::string b = readBody(base);
                if (b.rfind("old", 0) != 0) { base.select(base.count() > 1 ? 2 : 1); }
                base.remove();
                ::usleep(500);
            }
        }
        int st; waitpid(child, &st, 0);
        std::set<std::string> seen;
        SquishBase base(path, 0);
        ASSERT_EQ(base.open(), 1);
        for (int rel = 1; rel <= base.count(); ++rel) { base.select(rel); seen.insert(readBody(base)); }
        int lost = 0;
        for (int i = 0; i < kPeer; ++i) if (!seen.count("peer " + std::to_string(i) + "\n")) ++lost;
        lostTotal += lost; ++runs; if (lost) ++badRuns;
    }
    std::fprintf(stderr, "MEASURE peer messages lost %d in %d of %d runs\n", lostTotal, badRuns, runs);
}
TEST(Measure, RandomKillDuringBulkRemove) {
    int broken = 0, runs = 0, lost = 0;
    std::mt19937 rng(7);
    for (int run = 0; run < 30; ++run) {
        ScratchDir dir;
        const std::string path = dir.file("a");
        {
            SquishBase base(path, 0);
            ASSERT_EQ(base.open(), 1);
            for (int i = 0; i < 273; ++i) addMessage(base, "X", "m " + std::to_string(i) + "\n");
        }
        pid_t child = fork();
        if (child == 0) {
            SquishBase base(path, 0);
            if (base.open() != 1) _exit(1);
            // Every third round removes the second message instead of the first, and odd rounds
            // add one, so the kill can hit different kinds of change.
            for (int i = 0; i < 272; ++i) { base.select(1 + int(i % 3 == 0 && base.count() > 1)); base.remove(); if (i % 2) addMessage(base, "Y", "n " + std::to_string(i) + "\n"); }
            _exit(0);
        }
        ::usleep(1000 + rng() % 40000);
        // If the child has already finished, it remains until waitpid, so the signal cannot reach
        // another process.
        kill(child, SIGKILL);
        int st; waitpid(child, &st, 0);
        SquishBase base(path, 0);
        // Opening is what repairs the base, so the check comes after it.
        ASSERT_EQ(base.open(), 1);
        base.close();
        if (!squish::checkBase(path).empty()) { ++broken; std::fprintf(stderr, "broken: %s\n", squish::checkBase(path).c_str()); }
        ++runs;
    }
    std::fprintf(stderr, "MEASURE kill: %d of %d bases not sound after opening (lost %d)\n", broken, runs, lost);
}
}
