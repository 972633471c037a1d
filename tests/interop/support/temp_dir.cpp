/*
 * Makes a uniquely named directory that is deleted with its contents when the object goes, and
 * reads and writes whole files. If mkdtemp fails, path_ stays empty and the destructor removes
 * nothing.
 */
#include "tests/interop/support/temp_dir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A non-zero result makes nftw stop the walk at the first entry that cannot be removed.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // Tests take write permission away from files and directories; give it back
    // so the tree can go.
    ::chmod(path, 0700);
    return ::remove(path) == 0 ? 0 : -1;
}

}  // namespace

TempDir::TempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer with its own
    // NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data())) path_ = buffer.data();
}

TempDir::~TempDir() {
    if (!path_.empty()) removeTree(path_);
}

bool removeTree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    // Directories first get their permission back, or nftw cannot look inside.
    ::nftw(path.c_str(), [](const char* p, const struct stat* s, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DNR) ::chmod(p, 0700);
        (void)s;
        return 0;
    }, 16, FTW_PHYS);
    ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    // Success is judged by the path being gone, not by what the walks returned.
    return ::lstat(path.c_str(), &st) != 0;
}

bool writeFile(const std::string& path, const std::string& contents) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    // fclose writes out what is still buffered, so its failure counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

std::string readFile(const std::string& path) {
    std::string contents;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return contents;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, n);
    std::fclose(f);
    return contents;
}
