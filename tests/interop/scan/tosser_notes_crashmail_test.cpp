// Side files written here are what crashmail reads: echomail.jam for
// SCANDOTJAM, the echotoss file for SCANLIST.

#include <gtest/gtest.h>

#include "msgbase/jam/jam_base.h"
#include "msgbase/open_area_base.h"
#include "msgbase/tosser_notes.h"
#include "tests/interop/support/crashmail_harness.h"

namespace {

// GTEST_SKIP and ASSERT_TRUE return from the function they stand in, so this has to be a macro: a
// helper function would end only itself and the test would run on without crashmail. Missing tools
// skip the test, while a failed setup with the tools present fails it.
#define REQUIRE_CRASHMAIL(cm)                                                   \
    do {                                                                        \
        if (!CrashmailHarness::toolsAvailable()) GTEST_SKIP() << "crashmail is not installed"; \
        ASSERT_TRUE((cm).ready());                                              \
    } while (0)

// Writes one local echomail message into the area's base and notes it.
void writeNoted(const AreaDef& area, const TosserNoteConfig& notes, const std::string& subject) {
    MsgBaseConfig config;
    auto base = openAreaBase(area, config);
    ASSERT_TRUE(base);
    ASSERT_EQ(base->open(), 1);
    clearHeader(base->header);
    base->header.from = "Test Sysop";
    base->header.to = "All";
    base->header.subject = subject;
    // The same address as the default ownAddress of CrashmailHarness; the MSGID and Origin lines
    // below repeat it.
    base->header.orig = FtnAddress{2, 5020, 100, 0, ""};
    base->header.written = DateTime{0, 30, 12, 19, 11, 126};
    base->header.attributes = AttrLocal;
    base->header.controlLines.push_back(TextLine{"\x01MSGID: 2:5020/100 12345678\n"});
    base->header.bodyLines = {TextLine{"Noted for the tosser.\n"}, TextLine{"--- lectrn\n"},
                              TextLine{" * Origin: here (2:5020/100)\n"}};
    ASSERT_EQ(base->write(0), 1);
    uint32_t kinds = 0;
    ASSERT_TRUE(noteForTosser(*base, notes, kinds));
    // Both tests expect this same value, though one sets only jamPath and the other only
    // echoTossFile.
    EXPECT_EQ(kinds, 2u);
    // Closed before the caller starts crashmail, which works on the same base from another
    // process.
    base->close();
}

// Area and subject must meet in one message. A packet that does not parse is left out by
// outboundPackets and so counts as not exported.
bool exported(const CrashmailHarness& cm, const std::string& area, const std::string& subject) {
    for (const Packet& p : cm.outboundPackets())
        for (const PacketMessage& m : p.messages)
            if (m.area() == area && m.subject == subject) return true;
    return false;
}

TEST(TosserNotesCrashmail, EchomailJamIsExportedByScanDotJam) {
    CrashmailHarness cm;
    REQUIRE_CRASHMAIL(cm);
    AreaDef area;
    area.tag = "JAM.ECHO";
    area.path = cm.dir("jam") + "/jamecho";
    area.setType(FormatJam, KindEcho);
    cm.addArea(area.tag, AreaStore::Jam, area.path);
    TosserNoteConfig notes;
    // jamPath names a directory, and the run below expects the file echomail.jam directly in it.
    notes.jamPath = cm.root();
    writeNoted(area, notes, "Noted in echomail.jam");
    CrashmailRun run = cm.run({"SCANDOTJAM", cm.root() + "/echomail.jam"});
    // This shows only that crashmail started and did not time out; the exported check below is
    // what proves the scan.
    ASSERT_TRUE(run.ok()) << run.program.output;
    EXPECT_TRUE(exported(cm, "JAM.ECHO", "Noted in echomail.jam")) << run.log;
}

TEST(TosserNotesCrashmail, EchotossFileIsExportedByScanList) {
    CrashmailHarness cm;
    REQUIRE_CRASHMAIL(cm);
    AreaDef area;
    area.tag = "MSG.ECHO";
    // For *.msg the path is the message directory itself, where the JAM test gives a base name
    // inside a directory.
    area.path = cm.dir("msgecho");
    area.setType(FormatFido, KindEcho);
    cm.addArea(area.tag, AreaStore::Msg, area.path);
    TosserNoteConfig notes;
    notes.echoTossFile = cm.root() + "/echotoss.log";
    writeNoted(area, notes, "Noted in the echotoss file");
    CrashmailRun run = cm.run({"SCANLIST", notes.echoTossFile});
    ASSERT_TRUE(run.ok()) << run.program.output;
    EXPECT_TRUE(exported(cm, "MSG.ECHO", "Noted in the echotoss file")) << run.log;
}

}  // namespace
