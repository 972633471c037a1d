// Two writers at once: this program saving into an area while crashmail
// tosses a packet of 500 messages into the same area. Every message of both
// must read back whole, run after run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <thread>

#include "foundation/little_endian.h"
#include "tests/interop/support/crashmail_harness.h"
#include "tests/messages_save/save_world.h"

using namespace save_test;

namespace {

constexpr int kTossed = 500;
constexpr int kSaved = 25;  // at least
constexpr int kRuns = 20;

void put16(std::string& out, uint16_t v) {
    uint8_t b[2];
    le::put16(b, v);
    out.append(reinterpret_cast<char*>(b), 2);
}

// A Type 2 packet from the link 2:200/2 to 2:200/1 with echomail messages
// "Tossed N" for the area.
std::string echomailPacket(const std::string& area, int run) {
    std::string p;
    for (uint16_t v : {uint16_t(1), uint16_t(2), uint16_t(2026), uint16_t(11), uint16_t(20), uint16_t(12),
                       uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(2), uint16_t(200), uint16_t(200)})
        put16(p, v);
    p.push_back('\0');  // product code
    p.push_back('\0');  // serial
    p.append(8, '\0');  // password
    put16(p, 2);
    put16(p, 2);
    p.append(20, '\0');
    for (int i = 0; i < kTossed; ++i) {
        for (uint16_t v : {uint16_t(2), uint16_t(2), uint16_t(1), uint16_t(200), uint16_t(200), uint16_t(0), uint16_t(0)})
            put16(p, v);
        p += "20 Dec 26  12:00:00";
        p.push_back('\0');
        p += std::string("All") + '\0' + "Far Sender" + '\0' + "Tossed " + std::to_string(i) + '\0';
        char msgid[32];
        std::snprintf(msgid, sizeof msgid, "%08x", unsigned(run * 100000 + i));
        p += "AREA:" + area + "\r\x01MSGID: 2:200/2 " + msgid + "\rTossed text " + std::to_string(i) +
             "\r--- peer\r * Origin: There (2:200/2)\rSEEN-BY: 200/2\r\x01PATH: 200/2\r";
        p.push_back('\0');
    }
    put16(p, 0);
    return p;
}

// lockedBase: the format locks around every change (JAM). *.msg has no lock,
// and crashmail creates each new file with a plain truncating open at the
// number it counted at its start, so a message saved meanwhile under that
// number is replaced; there only crashmail's messages and the wholeness of
// everything stored are required, and the replaced ones are counted.
void runTwoWriters(int format, AreaStore store, bool lockedBase) {
    int replaced = 0;
    for (int run = 0; run < kRuns; ++run) {
        CrashmailHarness cm("2:200/1", "2:200/2");
        if (!cm.ready()) GTEST_SKIP() << "crashmail is not on PATH (Debian package crashmail)";
        const std::string path = format == FormatJam ? cm.dir("jam") + "/echo" : cm.dir("msgecho");
        cm.addArea("SHARED.ECHO", store, path);
        ASSERT_TRUE(writeFile(cm.packetDir() + "/00000001.pkt", echomailPacket("SHARED.ECHO", run)));

        SaveWorld w;
        const int echo = w.addArea("SHARED.ECHO", format, KindEcho, {2, 200, 1, 0, ""});
        w.area(echo).path = path;
        {   // The base exists before both start.
            SaveMessage first = w.message(echo);
            first.header.subject = "Saved first";
            ASSERT_EQ(w.save(first, lines({"Saved text first\n"})).written, 1);
        }

        // Saving goes on for as long as crashmail runs, so the two overlap.
        CrashmailRun tossed;
        std::atomic<bool> tossing{true};
        std::thread tosser([&] {
            tossed = cm.toss();
            tossing = false;
        });
        int saved = 0;
        int attempted = 0;
        // Past the first few, one save each time crashmail has added to the
        // index: crashmail tries the JAM lock once a second and gives the
        // area up after a while, so a writer saving without pause (thousands a
        // second, as no user does) would shut it out of the area.
        const std::string index = path + ".jdx";
        auto indexSize = [&] {
            struct stat st {};
            return ::stat(index.c_str(), &st) == 0 ? int64_t(st.st_size) : int64_t(-1);
        };
        int64_t sizeAfterSave = -1;
        for (int i = 0; i < kSaved || tossing; ++i, ++attempted) {
            if (lockedBase && i >= kSaved)
                while (tossing && indexSize() == sizeAfterSave) std::this_thread::yield();
            SaveMessage m = w.message(echo);
            m.header.subject = "Saved " + std::to_string(i);
            saved += w.save(m, lines({("Saved text " + std::to_string(i) + "\n").c_str()})).written;
            sizeAfterSave = indexSize();
        }
        tosser.join();
        ASSERT_TRUE(tossed.ok()) << tossed.program.output;
        EXPECT_EQ(saved, attempted);
        EXPECT_TRUE(w.reporter.reports.empty());

        std::map<std::string, int> seen;
        for (const Stored& s : w.readAll(echo)) {
            const std::string& subject = s.header.subject;
            ++seen[subject];
            std::string expectedLine;
            if (subject.rfind("Tossed ", 0) == 0) expectedLine = "Tossed text " + subject.substr(7) + "\n";
            else if (subject.rfind("Saved ", 0) == 0) expectedLine = "Saved text " + subject.substr(6) + "\n";
            ASSERT_FALSE(expectedLine.empty()) << "run " << run << ": " << subject;
            EXPECT_NE(std::find(s.lines.begin(), s.lines.end(), expectedLine), s.lines.end())
                << "run " << run << ": " << subject;
        }
        std::string missing;
        for (int i = 0; i < kTossed; ++i)
            if (!seen.count("Tossed " + std::to_string(i))) missing += " Tossed " + std::to_string(i);
        for (int i = 0; i < attempted; ++i)
            if (!seen.count("Saved " + std::to_string(i))) {
                if (lockedBase) missing += " Saved " + std::to_string(i);
                ++replaced;
            }
        EXPECT_EQ(missing, "") << "run " << run;
        if (lockedBase) {
            EXPECT_EQ(seen.size(), size_t(kTossed + attempted + 1)) << "run " << run;
        }
        for (const auto& [subject, count] : seen) EXPECT_EQ(count, 1) << "run " << run << ": " << subject;
        if (::testing::Test::HasFailure()) return;
    }
    ::testing::Test::RecordProperty("saved_messages_replaced_by_crashmail", replaced);
}

}  // namespace

TEST(TwoWriters, SavingWhileCrashmailTossesIntoTheSameJamArea) { runTwoWriters(FormatJam, AreaStore::Jam, true); }

TEST(TwoWriters, SavingWhileCrashmailTossesIntoTheSameMsgArea) { runTwoWriters(FormatFido, AreaStore::Msg, false); }
