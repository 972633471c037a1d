#pragma once
// Shared pieces of the demo tests: a scratch directory, a demo setup made in
// it, and the setup's configuration read the way lectrn reads it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "tools/mkdemo/demo_setup.h"

namespace demo_test {

namespace fs = std::filesystem;

inline const std::string kSource = std::string(LECTERN_SOURCE_DIR) + "/data/demo";

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "lectern-demo-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }

private:
    fs::path old_;
};

class CollectingReporter : public Reporter {
public:
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        text += reportText(nullptr, textNumber, args) + "\n";
    }
    std::string text;
};

inline DemoOptions demoOptions(const std::string& out, int codePage = 437) {
    DemoOptions o;
    o.sourceDirectory = kSource;
    o.outDirectory = out;
    o.codePage = codePage;
    o.mapsDirectory = codePage == 437 ? std::string(LECTERN_BIN_DIR)
                                      : std::string(LECTERN_BIN_DIR) + "/charmaps/" + std::to_string(codePage);
    return o;
}

// The setup's configuration, read with the current directory in the setup
// (as the program is started there). Stays valid after the directory changes
// back: the bases are opened by the caller inside a ScopedCwd.
struct DemoConfig {
    std::unique_ptr<Configuration> config;
    CollectingReporter reporter;
    bool noSession = true;

    explicit DemoConfig(const std::string& directory) {
        ScopedCwd cwd(directory);
        config = std::make_unique<Configuration>(directory, 80);
        ColourTable colours;
        {
            ConfigReader reader(*config, colours, reporter);
            reader.readConfigFile("lectrn.cfg");
            reader.finish();
        }
        noSession = checkConfiguration(*config, reporter);
        arrangeAreas(*config, reporter);
    }
    const AreaDef* area(const std::string& tag) const {
        int i = config->areas.findByTag(tag);
        return i < 0 ? nullptr : &config->areas[size_t(i)];
    }
    std::unique_ptr<MsgBase> open(const AreaDef& area) const {
        auto base = openAreaBase(area, msgBaseConfigFor(area, config->settings));
        if (base && !base->open()) base.reset();
        return base;
    }
};

inline std::string joinedText(const TextLines& lines) {
    std::string s;
    for (const TextLine& l : lines) s += l.text;
    return s;
}

}  // namespace demo_test
