#pragma once
// A fresh directory under $TMPDIR (or /tmp) that is removed with everything
// in it when the object goes away.

#include <string>

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "lectrn-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
    bool valid() const { return !path_.empty(); }

private:
    std::string path_;
};

// Removes a file or a directory tree; false when something stayed.
bool removeTree(const std::string& path);
// Writes a whole file (binary); false on any failure.
bool writeFile(const std::string& path, const std::string& contents);
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
