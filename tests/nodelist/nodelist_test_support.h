#pragma once
// Helpers of the nodelist tests: a scratch directory, small files, compiling a
// configuration into it with the output captured.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/btree_index.h"
#include "nodelist/lenc_config.h"
#include "nodelist/nodelist_compiler.h"

namespace nodelist_test {

class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/nodelist-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& contents) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << contents;
        return file(name);
    }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
