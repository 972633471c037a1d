/*
 * Gives the JAM tests a temporary directory that goes away with its object, reads and writes whole
 * files without going through JamBase, and fills message headers. A test makes a ScratchDir, opens
 * a JamBase on a path inside it, calls prepareMessage on base.header and then writes.
 */
#pragma once
// Small helpers for the JAM tests: a scratch directory, whole-file access and
// a base opened on a path inside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/shared_file.h"
#include "msgbase/jam/jam_base.h"

namespace jamtest {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "jamtest-XXXXXX").string();
        // mkdtemp fills in the X's within pattern's own buffer. On failure path_ stays empty, and
        // the destructor then removes nothing.
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, perhaps while the other still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string fileBytes(const std::string& name) {
    std::string contents;
    if (!readWholeFile(name, contents)) return "<unreadable>";
    return contents;
}

// A failed ASSERT only leaves this function, so the calling test goes on.
inline void putFile(const std::string& name, const std::string& bytes) {
    FilePtr f(std::fopen(name.c_str(), "wb"));
    ASSERT_TRUE(f) << name;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f.get()), bytes.size());
}

inline bool exists(const std::string& name) { return std::filesystem::exists(name); }

inline TextLines linesOf(std::initializer_list<const char*> texts) {
    TextLines lines;
    for (const char* t : texts) lines.push_back(TextLine{t});
    return lines;
}

inline std::vector<std::string> textsOf(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) out.push_back(l.text);
    return out;
}

// Fills the header for a new message with the usual fields.
inline void prepareMessage(MsgHeader& h, const std::string& from, const std::string& to,
                           const std::string& subject, std::initializer_list<const char*> body) {
    // Clears what an earlier read or write left in the header, which a base reuses from message to
    // message.
    clearHeader(h);
    h.from = from;
    h.to = to;
    h.subject = subject;
    h.orig = FtnAddress{2, 5020, 1, 0, ""};
    h.dest = FtnAddress{2, 5020, 2, 0, ""};
    h.written = DateTime{7, 6, 5, 4, 2, 124};
    h.attributes = AttrLocal;
    h.bodyLines = linesOf(body);
}

}  // namespace jamtest
