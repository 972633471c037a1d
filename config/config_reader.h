#pragma once
// Reading configuration files: which lines count, keyword and argument text,
// the flat IF/ELIF/ELSE/ENDIF/IGNORE switch, INCLUDE, the "config.log" trace,
// and handing every acted-on line to its keyword.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Configuration;
class Reporter;
struct AreaSettings;
struct ColourTable;
class ConfigReader;

constexpr size_t kConfigLineLimit = 8190;  // longer lines are read as several lines
constexpr const char* kConfigTraceName = "config.log";

// The boolean rule of every yes/no keyword: "YES", "Y" and "1" without case.
bool isTrue(std::string_view text);
// Condition of IF and ELIF: the program counts as "OS2", and only as that.
bool conditionHolds(std::string_view condition);

// Empties an existing trace file and says whether tracing is on for this run
// (it is only when the file already existed).
bool prepareConfigTrace(const std::string& path = kConfigTraceName);

// AREAFILE with a tosser type: the importers live above the configuration and
// plug in here. type is the type word's value (1 FASTECHO ... 10 ECHOLIST,
// never 5, which the reader handles itself); path is expanded, and directory
// types have lost one trailing separator.
class AreaImporter {
public:
    virtual ~AreaImporter() = default;
    virtual void importAreas(int type, const std::string& path, ConfigReader& reader) = 0;
};

class ConfigReader {
public:
    ConfigReader(Configuration& config, ColourTable& colours, Reporter& reporter);

    // Reads one file; files it includes are read at their INCLUDE lines. A file
    // that cannot be opened, or that is already being read further up the
    // chain, gets TextCannotOpenFile with its name.
    void readConfigFile(const std::string& name);
    // End of the whole configuration: a group still open is dropped.
    void finish();

    void setTrace(bool enabled, std::string path = kConfigTraceName) {
        traceEnabled_ = enabled;
        tracePath_ = std::move(path);
    }
    void setAreaImporter(AreaImporter* importer) { importer_ = importer; }
    AreaImporter* areaImporter() const { return importer_; }
    // How files are opened for reading as text (tests and the fuzzer confine it).
    void setFileOpener(std::function<FILE*(const std::string&)> opener) { opener_ = std::move(opener); }
    FILE* openText(const std::string& name) const;

    // The line being acted on.
    const std::string& fileName() const { return fileName_; }
    unsigned lineNumber() const { return lineNumber_; }

    Configuration& configuration() { return config_; }
    ColourTable& colours() { return colours_; }
    Reporter& reporter() { return reporter_; }
    // The settings record that "set" keywords fill: the open group's, else the defaults.
    AreaSettings& current();

    // The configuration's error texts for the line being acted on.
    void reportBadValue(std::string_view text);  // 24: file, text, line
    void reportWrongCount();                     // 25: file, line
    void reportCannotOpen(const std::string& name);  // 23: name

    // Reads a list file (after "@" or "<"): each line with its comment
    // removed, line end cut, empty lines skipped. TextCannotOpenFile when missing.
    bool readListFile(const std::string& name, const std::function<void(std::string)>& onLine);
    // Calls onLine for every line of a file (line end included), with that file
    // and line as the place that reports name. TextCannotOpenFile when missing.
    bool readLines(const std::string& name, const std::function<void(std::string_view)>& onLine);

private:
    void actOnLine(std::string_view line, bool& skipping);

    Configuration& config_;
    ColourTable& colours_;
    Reporter& reporter_;
    AreaImporter* importer_ = nullptr;
    std::function<FILE*(const std::string&)> opener_;
    bool traceEnabled_ = false;
    std::string tracePath_ = kConfigTraceName;
    std::vector<std::string> reading_;  // files being read, outermost first
    std::string fileName_;
    unsigned lineNumber_ = 0;
};
