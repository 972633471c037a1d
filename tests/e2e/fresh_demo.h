#pragma once
// The demo setup made afresh for one test, in a scratch folder of its own that
// goes with it, and the command that starts lectrn in it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tools/mkdemo/demo_setup.h"

struct FreshDemo {
    test_support::ScratchDir folder{"lectrn-e2e"};
    DemoOptions options;
    std::string path;  // the setup

    FreshDemo() {
        options.sourceDirectory = std::string(LECTERN_SOURCE_DIR) + "/data/demo";
        options.outDirectory = folder.path() + "/demo";
        options.mapsDirectory = LECTERN_BIN_DIR;
    }

    // Makes the setup from `options` (change them first for another one).
    void make() {
        ASSERT_TRUE(folder.valid());
        std::string error;
        ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;
        path = options.outDirectory;
    }

    // lectrn started in the setup, by a shell that execs it: the pane's
    // process is the program itself.
    std::vector<std::string> lectrnCommand() const {
        return {"/bin/sh", "-c", "cd '" + path + "' && exec '" + std::string(LECTERN_BIN_DIR) + "/lectrn'"};
    }
};
