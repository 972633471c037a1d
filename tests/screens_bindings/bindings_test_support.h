/*
 * Lets a test feed key file text to the parser and compare the complaints as plain values.
 * bindingsFrom() writes the text to a TempDir, reads it into a KeyBindings and passes on the
 * caller's RecordingReporter, whose reports then stand in the order they were made. ScreenTest is
 * separate from that path: it opens the terminal and the UI session but installs no bindings
 * itself.
 */
#pragma once
// Shared pieces of the key-binding tests: a reporter that keeps what it was
// told, a temporary directory, and a screen on a memory terminal.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/reporter.h"
#include "platform/memory_terminal.h"
#include "screens/key_bindings.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/ui_session.h"

struct Report {
    int number;
    std::vector<std::string> args;  // numbers printed in decimal
    bool operator==(const Report&) const = default;
};

// Used by GoogleTest to print a report when a comparison fails. Arguments are cut to 60 bytes here
// only; equality still compares them in full, so two unequal reports can print alike.
inline std::ostream& operator<<(std::ostream& os, const Report& r) {
    os << "{" << r.number;
    for (const auto& a : r.args) os << ", \"" << a.substr(0, 60) << "\"";
    return os << "}";
}

class RecordingReporter : public Reporter {
public:
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        Report r{textNumber, {}};
        // Texts are copied into strings of their own, so a report stays readable after the
        // caller's arguments are gone.
        for (const TextArg& a : args)
            r.args.push_back(a.kind == TextArg::Text ? std::string(a.text) : std::to_string(a.number));
        reports.push_back(std::move(r));
    }
    std::vector<Report> reports;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keys-XXXXXX").string();
        // mkdtemp() replaces the X's in place, so it needs the writable buffer of a string. On
        // failure path_ stays empty, which the destructor takes as nothing to remove.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::string p = file(name);
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return p;
    }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::string read(const std::string& name) const {
        std::string out;
        if (FILE* f = std::fopen(file(name).c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }

private:
    std::string path_;
};

// Bindings read from a key file text (after the defaults when asked).
inline KeyBindings bindingsFrom(const std::string& text, RecordingReporter& reporter, bool defaults = false,
                                int columns = 80) {
    TempDir dir;
    KeyBindings bindings;
    if (defaults) bindings.loadDefaultBindings();
    // The key file is deleted with dir when this function returns, so it can be read only here.
    bindings.readKeyFile(dir.write("lectkeys.cfg", text), reporter, columns);
    return bindings;
}

// A screen on a memory terminal; the bindings under test are the event source.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        terminal.setStarvationLimit(1000);
        terminal.open();
        ui.emplace(terminal, nullptr, nullptr, nullptr);
    }
    void TearDown() override { ui.reset(); }

    MemoryTerminal terminal{80, 25};
    // Declared after the terminal it refers to, so it is destroyed first even without the reset in
    // TearDown().
    std::optional<UiSession> ui;
};
