// The MSGID serial of the program context is shared with every instance
// running on the same RORIREVAVA directory.

#include <gtest/gtest.h>

#include <set>

#include "screens/program_context.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ProgramContext, TwoRunsStartedInTheSameSecondNeverShareAMsgIdSerial) {
    test_support::ScratchDir dir;
    Configuration config(dir.path(), 80);
    config.settings.rorirevava = dir.path();
    LanguageTexts texts;
    ProgramContext first(config, texts);
    ProgramContext second(config, texts);
    first.msgIds = MsgIdSerial(5000);
    second.msgIds = MsgIdSerial(5000);

    std::set<uint32_t> seen;
    uint32_t last = 5000;
    for (int i = 0; i < 4; ++i) {
        for (ProgramContext* run : {&first, &second}) {
            const uint32_t serial = run->nextMsgId();
            EXPECT_GT(serial, last);
            last = serial;
            EXPECT_TRUE(seen.insert(serial).second) << serial;
        }
    }
}

}  // namespace
