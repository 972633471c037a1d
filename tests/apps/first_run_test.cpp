// The starter configuration of the first run reads back as the program will
// read it, and the tosser answer is checked as the AREAFILE line will be.

#include <gtest/gtest.h>

#include "apps/lectrn/first_run.h"
#include "config/configuration.h"
#include "foundation/ftn_address.h"
#include "tests/config/config_test_support.h"
#include "tosser/config_importer.h"

// Feeds the generated text to the configuration reader instead of comparing it with a fixed text,
// so its wording may change as long as it reads back to the same settings.
TEST(FirstRunStarter, ReadsBackWithTheAnswersAndNoReport) {
    struct Case {
        std::string areaFile;  // {dir} is the scratch directory
        std::vector<std::string> tags;
    } cases[] = {
        {"", {"LOCAL"}},
        {"AREASBBS {dir}/areas.bbs", {"FIDO.GER", "LINUX"}},
    };
    for (const Case& c : cases) {
        World w;
        TosserAreaImporter importer;
        // The reader is given a pointer, so the importer has to live until w.read has returned.
        w.reader.setAreaImporter(&importer);
        // Written for both cases. The first still expects LOCAL alone, which shows that an
        // areas.bbs nobody named is not picked up.
        w.dir.write("areas.bbs", "!/fido/jam/ger FIDO.GER\n$/fido/sq/linux LINUX\n");
        FirstRunAnswers answers{"Jane Doe", "2:240/1.5", c.areaFile};
        // The 5 in the replacement is the length of {dir}. The empty answer has no such mark and
        // stays empty.
        if (size_t at = answers.areaFile.find("{dir}"); at != std::string::npos)
            answers.areaFile.replace(at, 5, w.dir.path());
        w.read(starterConfiguration(answers, w.dir.file("local")));

        // The streamed front() is evaluated only when the check fails, and then there is at least
        // one report.
        EXPECT_TRUE(w.reporter.reports.empty()) << w.reporter.reports.front();
        ASSERT_EQ(w.config.settings.userNames.size(), 1u);
        EXPECT_EQ(w.config.settings.userNames[0].name, "Jane Doe");
        ASSERT_EQ(w.config.settings.addresses.size(), 1u);
        EXPECT_EQ(formatAddress(w.config.settings.addresses[0]), "2:240/1.5");
        std::vector<std::string> tags;
        for (const auto& area : w.config.areas.entries()) tags.push_back(area.tag);
        // Comparing whole vectors also catches an additional area or a changed order.
        EXPECT_EQ(tags, c.tags) << c.areaFile;
        EXPECT_FALSE(checkConfiguration(w.config, w.reporter));
    }
}

TEST(FirstRunStarter, TosserAnswerNeedsAKnownTypeAndAnExistingFile) {
    ScratchDir dir;
    // An empty file will do: the answer is judged by its type and by whether the file exists, not
    // by the contents.
    const std::string config = dir.write("config", "");
    const struct {
        std::string answer;
        std::string problem;  // the start of it; empty: accepted
    } cases[] = {
        {"", ""},
        {"FIDOCONFIG " + config, ""},
        {"crashmail " + config, ""},  // any case, as the keyword
        {"BINKD " + config, "Give a type and a file: FASTECHO, "},
        {config, "Give a type and a file"},
        {"FIDOCONFIG", "Give a type and a file"},
        {"FIDOCONFIG " + dir.file("missing"), "There is no file " + dir.file("missing")},
    };
    for (const auto& c : cases) {
        const std::string problem = areaFileProblem(c.answer);
        if (c.problem.empty()) EXPECT_EQ(problem, "") << c.answer;
        else EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.answer << ": " << problem;
    }
}
