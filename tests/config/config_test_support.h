#pragma once
// Shared pieces of the configuration tests: a scratch directory, a reporter
// that records what was reported, and a fresh configuration world.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"
#include "tests/support/scratch_dir.h"

using test_support::readFile;
using test_support::ScratchDir;

// Runs a test body in another current directory and comes back.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

struct Report {
    int number;
    std::vector<std::string> args;  // numbers printed in decimal
    bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
    os << "{" << r.number;
    for (const auto& a : r.args) os << ", \"" << a << "\"";
    return os << "}";
}

class RecordingReporter : public Reporter {
public:
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        Report r{textNumber, {}};
        for (const TextArg& a : args)
            r.args.push_back(a.kind == TextArg::Text ? std::string(a.text) : std::to_string(a.number));
        reports.push_back(std::move(r));
    }
    std::vector<int> numbers() const {
        std::vector<int> n;
        for (const Report& r : reports) n.push_back(r.number);
        return n;
    }
    std::vector<Report> reports;
};

// A configuration as the program builds it, reading files from a scratch directory.
struct World {
    explicit World(int screenColumns = 80) : config("/opt/lectern", screenColumns), reader(config, colours, reporter) {}

    // Writes text as "lectrn.cfg" (or name) and reads it as the main configuration.
    std::string read(const std::string& text, const std::string& name = "lectrn.cfg") {
        std::string path = dir.write(name, text);
        reader.readConfigFile(path);
        reader.finish();
        return path;
    }

    ScratchDir dir{"lectern-config"};
    Configuration config;
    ColourTable colours;
    RecordingReporter reporter;
    ConfigReader reader;
};
