// Personal mail that crashmail tossed into JAM bases: its index CRCs do not
// name the recipient as the reader's own do, yet the start-up personal scan
// must count the netmail and the echomail to the user.

#include <gtest/gtest.h>

#include "config/settings.h"
#include "msgbase/area_scan.h"
#include "msgbase/jam/jam_base.h"
#include "tests/interop/support/crashmail_harness.h"

TEST(PersonalScanCrashmail, TossedNetmailAndEchomailToTheUserAreCounted) {
    if (!CrashmailHarness::toolsAvailable()) GTEST_SKIP() << "crashmail is not installed";
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    ASSERT_TRUE(cm.ready());
    std::vector<AreaDef> table(2);
    table[0].tag = "NETMAIL";
    table[0].path = cm.dir("jam") + "/netmail";
    table[0].setType(FormatJam, KindNet);
    table[1].tag = "TEST.ECHO";
    table[1].path = cm.dir("jam") + "/echo";
    table[1].setType(FormatJam, KindEcho);
    cm.setNetmail(AreaStore::Jam, table[0].path);
    cm.addArea(table[1].tag, AreaStore::Jam, table[1].path);

    CrashwriteMessage netmail;
    netmail.fromName = "Net Sender";
    netmail.fromAddr = "2:5020/200";
    netmail.toName = "Test Sysop";
    netmail.toAddr = "2:5020/100";
    netmail.subject = "Netmail to the user";
    netmail.text = "Private words\n";
    ASSERT_TRUE(cm.writeMessage(netmail));
    CrashwriteMessage echo;
    echo.fromName = "Echo Writer";
    echo.fromAddr = "2:5020/200";
    echo.area = table[1].tag;
    echo.origin = "Somewhere";
    echo.toName = "Test Sysop";
    echo.subject = "Echomail to the user";
    echo.text = "Public words\n";
    ASSERT_TRUE(cm.writeMessage(echo));
    echo.toName = "All";
    echo.subject = "Echomail to all";
    ASSERT_TRUE(cm.writeMessage(echo));
    CrashmailRun run = cm.toss();
    ASSERT_TRUE(run.ok()) << run.program.output;

    // The user has read nothing yet: every tossed message is new.
    for (const AreaDef& area : table) {
        JamBase base(area.path, nameCrc("Test Sysop"));
        ASSERT_EQ(base.open(), 1);
        ASSERT_TRUE(base.setLastRead(0));
        base.close();
    }
    Settings settings;
    settings.userNames = {UserName{"Test Sysop", {}}};
    ScanContext context;
    context.settings = &settings;
    scanAreas(ScanPersonal, table, {0, 1}, context);
    EXPECT_EQ(table[0].messageCount, 1) << run.log;
    EXPECT_EQ(table[0].personalCount, 1) << run.log;
    EXPECT_EQ(table[1].messageCount, 2) << run.log;
    EXPECT_EQ(table[1].personalCount, 1) << run.log;
}
