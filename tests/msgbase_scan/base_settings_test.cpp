// The record the message bases take is filled from the configuration's keywords.

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "msgbase/base_settings.h"
#include "tests/config/config_test_support.h"

namespace {

TEST(BaseSettings, MessageBaseRecordComesFromTheSettings) {
    World w;
    // USERNAME stands twice at the top level, and the first one becomes the default. The USERNAME
    // inside GROUP B reaches area B alone, so the lookups below give "First User" for A and "Group
    // User" for B.
    w.read("USERNAME First User\nUSERNAME Second\nFIDOLASTREAD lr.dat\nFIDOUSERNO 2\nHUDSONPATH /hud\n"
           "HUDSONUSERNO 3\nSQUISHUSERNO 4\nMAPPATH C:\\ /mnt/c\n"
           "AREADEF A A A Echo Fido /a .\nAREADEF B B A Echo Fido /b .\n"
           "GROUP B\nUSERNAME Group User\nENDGROUP\n");
    RecordingReporter r;
    arrangeAreas(w.config, r);
    const Settings& s = w.config.settings;
    // The result of findArea is dereferenced unchecked, so both AREADEF lines must have produced
    // an area.
    MsgBaseConfig plain = msgBaseConfigFor(*w.config.areas.findArea("A"), s);
    EXPECT_EQ(plain.userName, "First User");
    EXPECT_EQ(plain.fidoLastRead, "lr.dat");
    EXPECT_EQ(plain.fidoUserNo, 2);
    EXPECT_EQ(plain.hudsonPath, "/hud");
    // No keyword above sets this path, so it stays empty and does not take over HUDSONPATH.
    EXPECT_EQ(plain.hudsonSysPath, "");
    EXPECT_EQ(plain.hudsonUserNo, 3);
    EXPECT_EQ(plain.squishUserNo, 4);
    EXPECT_EQ(plain.pathMaps, s.pathMaps);
    EXPECT_EQ(msgBaseConfigFor(*w.config.areas.findArea("B"), s).userName, "Group User");
    EXPECT_EQ(msgBaseConfigFor(AreaDef{}, s).userName, "First User");  // an area without settings
}

}  // namespace
