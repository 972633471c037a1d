/*
 * Makes the message areas the reader tests work on, as real files in a directory that is removed
 * afterwards. An AreaDef and the settings go to openBase, and writeMessage then puts a Message
 * into the open base by way of the base's own header. The directory has to outlive the bases
 * opened in it.
 */
#pragma once
// Settings, areas and message bases for the reader tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/area_def.h"
#include "config/settings.h"
#include "msgbase/base_settings.h"
#include "msgbase/msg_base.h"
#include "msgbase/open_area_base.h"

namespace reader_test {

class TempDir {
public:
    explicit TempDir(const char* name = "lectrn-reader") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        // mkdtemp writes the name it chose over the X's, so it needs the string's own buffer. If
        // it fails, path_ stays empty.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The error_code form reports a failure instead of throwing, which a destructor must not
        // do.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // With two owners of one directory, the first to go would delete it under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The defaults, with one user and one address of ours.
inline Settings userSettings() {
    Settings s = Settings::defaults("/nonexistent", 80);
    s.userNames = {UserName{"Joe Sysop", FtnAddress{2, 5020, 1, 0, ""}}};
    s.addresses = {FtnAddress{2, 5020, 1, 0, ""}};
    s.primaryAddress = FtnAddress{2, 5020, 1, 0, ""};
    return s;
}

// Lines as a message base gives them: every line ends with '\n'.
inline TextLines lines(const std::vector<std::string>& texts) {
    // Nothing is appended here, so the caller writes the '\n' into each text.
    TextLines out;
    for (const std::string& t : texts) out.push_back(TextLine{t});
    return out;
}

inline std::vector<std::string> texts(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) out.push_back(l.text);
    return out;
}

struct Message {
    std::string from = "Someone";
    std::string to = "All";
    std::string subject = "Subject";
    std::vector<std::string> body = {"Hello\n"};
    uint32_t attributes = 0;
    uint16_t timesRead = 0;
    FtnAddress orig{2, 5020, 99, 0, ""};
    FtnAddress dest{};
    int32_t replyTo = 0;
    std::vector<int32_t> replies;
};

// A Fido *.msg area in dir with these messages, and its open base.
inline AreaDef fidoArea(const std::string& dir, const std::string& tag = "TEST", int kind = KindEcho) {
    AreaDef area;
    area.tag = tag;
    area.description = tag + " area";
    area.path = dir;
    area.setType(FormatFido, kind);
    return area;
}

// Gives null both when no base can be made for the area and when it does not open, so callers have
// one thing to test.
inline std::unique_ptr<MsgBase> openBase(const AreaDef& area, const Settings& settings) {
    auto base = openAreaBase(area, msgBaseConfigFor(area, settings));
    if (!base || !base->open()) return nullptr;
    return base;
}

inline void writeMessage(MsgBase& base, const Message& m) {
    MsgHeader& h = base.header;
    // The header belongs to the base and may still hold the values of an earlier message.
    clearHeader(h);
    h.from = m.from;
    h.to = m.to;
    h.subject = m.subject;
    h.orig = m.orig;
    h.dest = m.dest;
    h.attributes = m.attributes;
    h.timesRead = m.timesRead;
    h.replyTo = m.replyTo;
    // Replies beyond kMaxReplies are dropped, as the header's array has no room for them.
    for (size_t i = 0; i < m.replies.size() && i < size_t(kMaxReplies); ++i) h.replies[i] = m.replies[i];
    // Runs from seconds to years, with months from 0 and years from 1900: 15 June 2025, 12:30:00.
    h.written = DateTime{0, 30, 12, 15, 5, 125};
    h.controlLines.clear();
    h.rfcLines.clear();
    h.bodyLines = lines(m.body);
    // A failure here leaves only this function, not the test that called it.
    ASSERT_EQ(base.write(0), 1) << "error " << base.lastError;
    h.bodyLines.clear();
}

}  // namespace reader_test
