#pragma once
// Helpers of the nodelist tests: a scratch directory, small files, compiling a
// configuration into it with the output captured.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/btree_index.h"
#include "nodelist/lenc_config.h"
#include "nodelist/nodelist_compiler.h"
#include "tests/support/scratch_dir.h"

namespace nodelist_test {

using test_support::readFile;
using test_support::ScratchDir;

// Runs f with a FILE* and returns everything it printed there.
template <typename F>
std::string captureOutput(F&& f) {
    std::FILE* out = std::tmpfile();
    f(out);
    std::fflush(out);
    std::rewind(out);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    std::fclose(out);
    return text;
}

// Fatal index errors recorded instead of ending the test program.
struct IndexErrors {
    std::vector<int> codes;
    IndexErrors() {
        setIndexErrorHandler([this](int code, long) { codes.push_back(code); });
    }
    ~IndexErrors() { setIndexErrorHandler(nullptr); }
};

inline std::string fixtures() { return LECTERN_FIXTURES; }

}  // namespace nodelist_test
