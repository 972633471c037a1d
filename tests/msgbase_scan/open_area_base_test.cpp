// openAreaBase: the class chosen by the area's format, the path rewritten by the
// path maps, each format's own settings passed on, the area and its kind stored.
// The settings are shown by their effect: a last-read pointer stored through a
// base made by hand for one user is seen through openAreaBase only when the
// configuration names the same user.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/paths.h"
#include "msgbase/fido/fido_base.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/open_area_base.h"
#include "msgbase/squish/squish_base.h"
#include "tests/support/scratch_dir.h"

namespace {

void addMessages(MsgBase& base, int n) {
    for (int i = 0; i < n; ++i) {
        clearHeader(base.header);
        base.header.from = "Someone";
        base.header.to = "All";
        base.header.subject = "message " + std::to_string(i);
        base.header.bodyLines = {TextLine{"text\n"}};
        ASSERT_EQ(base.write(0), 1);
    }
}

class OpenAreaBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        // Areas are configured under a DOS-style name that the path map turns
        // into the scratch directory; the map's "from" is matched without case.
        config.pathMaps = {{"X:\\Mail", scratch.path()}};
    }
    AreaDef area(int format, int kind, const std::string& name, int board = 0) {
        AreaDef a;
        a.tag = name;
        a.setType(format, kind);
        a.board = int16_t(board);
        a.path = "x:\\MAIL/" + name;
        return a;
    }
    std::string real(const std::string& name) const { return scratch.path() + "/" + name; }

    test_support::ScratchDir scratch{"lectrn-open-area"};
    MsgBaseConfig config;
};

TEST_F(OpenAreaBase, FidoGetsTheMappedDirectoryLastReadNameAndUser) {
    config.fidoLastRead = "lr.dat";
    config.fidoUserNo = 2;
    {
        FidoBase direct(real("fido"), "lr.dat", 2);
        ASSERT_EQ(direct.open(), 1);
        addMessages(direct, 3);
        ASSERT_EQ(direct.setLastRead(2), 1);
    }
    AreaDef a = area(FormatFido, KindNet, "fido");
    std::unique_ptr<MsgBase> base = openAreaBase(a, config);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<FidoBase*>(base.get()), nullptr);
    EXPECT_EQ(base->area, &a);
    EXPECT_EQ(base->areaKind, KindNet);
    ASSERT_EQ(base->open(), 1);
    EXPECT_EQ(base->count(), 3);
    EXPECT_EQ(base->getLastRead(), 2);

    config.fidoUserNo = 0;  // another user's slot is empty
    std::unique_ptr<MsgBase> other = openAreaBase(a, config);
    ASSERT_EQ(other->open(), 1);
    EXPECT_EQ(other->getLastRead(), 0);
}

TEST_F(OpenAreaBase, JamGetsTheNameCrcOfTheUserName) {
    config.userName = "Joe Sysop";
    {
        JamBase direct(real("jam"), nameCrc("joe sysop"));
        ASSERT_EQ(direct.open(), 1);
        addMessages(direct, 3);
        ASSERT_EQ(direct.setLastRead(1), 1);
    }
    AreaDef a = area(FormatJam, KindEcho, "jam");
    std::unique_ptr<MsgBase> base = openAreaBase(a, config);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<JamBase*>(base.get()), nullptr);
    EXPECT_EQ(base->areaKind, KindEcho);
    ASSERT_EQ(base->open(), 1);
    EXPECT_EQ(base->count(), 3);
    EXPECT_EQ(base->getLastRead(), 1);
}

TEST_F(OpenAreaBase, SquishGetsTheUserNumber) {
    config.squishUserNo = 3;
    {
        SquishBase direct(real("squish"), 3);
        ASSERT_EQ(direct.open(), 1);
        addMessages(direct, 4);
        ASSERT_EQ(direct.setLastRead(3), 1);
    }
    AreaDef a = area(FormatSquish, KindLocal, "squish");
    std::unique_ptr<MsgBase> base = openAreaBase(a, config);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<SquishBase*>(base.get()), nullptr);
    EXPECT_EQ(base->areaKind, KindLocal);
    ASSERT_EQ(base->open(), 1);
    EXPECT_EQ(base->count(), 4);
    EXPECT_EQ(base->getLastRead(), 3);

    config.squishUserNo = 0;
    std::unique_ptr<MsgBase> other = openAreaBase(a, config);
    ASSERT_EQ(other->open(), 1);
    EXPECT_NE(other->getLastRead(), 3);
}

TEST_F(OpenAreaBase, HudsonGetsBoardSystemPathAndUser) {
    // The BBS makes the base; lastread.bbs lives in the system directory.
    ASSERT_TRUE(makePath(real("hudson")));
    ASSERT_TRUE(makePath(real("sys")));
    test_support::writeFile(real("hudson/msginfo.bbs"), std::string(406, '\0'));
    for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"})
        test_support::writeFile(real("hudson/") + name, "");
    test_support::writeFile(real("sys/lastread.bbs"), "");
    {
        HudsonBase board7(7, real("hudson"), real("sys"), 1);
        ASSERT_EQ(board7.open(), 1);
        addMessages(board7, 2);
        ASSERT_EQ(board7.setLastRead(2), 1);
        HudsonBase board3(3, real("hudson"), real("sys"), 1);
        ASSERT_EQ(board3.open(), 1);
        addMessages(board3, 1);
    }
    config.hudsonSysPath = real("sys");
    config.hudsonUserNo = 1;
    AreaDef a = area(FormatHudson, KindEcho, "hudson", 7);
    std::unique_ptr<MsgBase> base = openAreaBase(a, config);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<HudsonBase*>(base.get()), nullptr);
    ASSERT_EQ(base->open(), 1);
    EXPECT_EQ(base->count(), 2);  // board 7 only
    EXPECT_EQ(base->getLastRead(), 2);
}

TEST_F(OpenAreaBase, OtherFormatsGiveNoBase) {
    for (int format : {0, 5, 6, 15}) {
        AreaDef a = area(format, KindEcho, "other");
        EXPECT_EQ(openAreaBase(a, config), nullptr) << format;
    }
}

}  // namespace
