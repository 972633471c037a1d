#pragma once
// A fresh directory of a test's own under /tmp, removed with everything in it
// when the object goes away, and the whole-file helpers tests use to build and
// inspect what lies in it.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Removes a file or a directory tree; false when something stayed. Tests take
// write permission away from directories: it is given back first, or nothing in
// them could go. Links are removed, never followed.
inline bool removeTree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    ::nftw(path.c_str(), [](const char* p, const struct stat*, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DNR) ::chmod(p, 0700);
        return 0;
    }, 16, FTW_PHYS);
    ::nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
        return ::remove(p) == 0 ? 0 : -1;
    }, 16, FTW_DEPTH | FTW_PHYS);
    return ::lstat(path.c_str(), &st) != 0;
}

namespace detail {
inline bool putFile(const std::string& path, std::string_view contents, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    return std::fclose(f) == 0 && ok;
}
}  // namespace detail

// Writes a whole file (binary, replacing what was there); false on any failure.
inline bool writeFile(const std::string& path, std::string_view contents) {
    return detail::putFile(path, contents, "wb");
}
inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
inline bool appendFile(const std::string& path, std::string_view contents) {
    return detail::putFile(path, contents, "ab");
}

// Reads a whole file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::string contents;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return contents;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, n);
    std::fclose(f);
    return contents;
}
// The lines of a file, without their line feeds.
inline std::vector<std::string> readLines(const std::string& path) {
    const std::string text = readFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::string contents = readFile(path);
    return std::vector<uint8_t>(contents.begin(), contents.end());
}

namespace detail {
// The directories this process made and still has. A process that ends through
// exit() (a death test's child, which runs the test body again up to the point
// where it ends) never unwinds to the destructors, so they go when its static
// objects do; those of another process (a forked child's parent) are left alone.
class LiveDirs {
public:
    ~LiveDirs() {
        for (const Entry& e : entries_)
            if (e.owner == ::getpid()) removeTree(e.path);
    }
    void add(const std::string& path) { entries_.push_back(Entry{::getpid(), path}); }
    void remove(const std::string& path) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].path == path) {
                entries_.erase(entries_.begin() + long(i));
                return;
            }
    }

private:
    struct Entry {
        pid_t owner;
        std::string path;
    };
    std::vector<Entry> entries_;
};
inline LiveDirs& liveDirs() {
    static LiveDirs dirs;
    return dirs;
}
}  // namespace detail

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "lectrn-test") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        detail::liveDirs().add(path_);
    }
    ~ScratchDir() {
        if (path_.empty()) return;
        removeTree(path_);
        detail::liveDirs().remove(path_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }
    bool valid() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes name in the directory and returns its path.
    std::string write(const std::string& name, std::string_view contents) const {
        writeFile(file(name), contents);
        return file(name);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        writeFile(file(name), bytes);
        return file(name);
    }
    std::string read(const std::string& name) const { return readFile(file(name)); }

private:
    std::string path_;
};

}  // namespace test_support
