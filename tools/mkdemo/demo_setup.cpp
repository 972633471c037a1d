/*
 * Builds a ready demo setup from a source folder: it copies the files, makes the configuration
 * from its template, fills the message bases and compiles the nodelist. A fingerprint of the
 * inputs is kept in a stamp file in the output directory, and a run that finds the same
 * fingerprint there changes nothing. Otherwise everything is generated in a fresh directory beside
 * the old one, which is replaced only when all steps have succeeded. Filling the bases and
 * compiling the nodelist change the process's current directory for a time, so they must not run
 * beside code that relies on it.
 */
#include "tools/mkdemo/demo_setup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"
#include "foundation/btree_index.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "nodelist/nodelist_compiler.h"
#include "tools/mkdemo/demo_source.h"
#include "tools/mkdemo/demo_writer.h"

namespace fs = std::filesystem;

namespace {

// Raised whenever the generator writes the bases differently, so that an old
// setup is made anew.
constexpr const char* kGeneratorVersion = "mkdemo 2";
constexpr const char* kConfigTemplate = "lectrn.cfg.in";
constexpr const char* kMessagesFolder = "messages";
// The raw nodelist and lenc's configuration; the compiled files land beside them.
constexpr const char* kNodelistFolder = "nodelist";
// The trailing blank is part of the marker and is removed with it.
constexpr const char* kFixtureMarker = "@IF_FIXTURE ";
const char* const kSquishExtensions[] = {".sqd", ".sqi", ".sql"};

// Every report of the configuration reader is a mistake in the demo's files.
class CollectingReporter : public Reporter {
public:
    // Joins the reports with "; ". An empty text means that nothing was reported, which
    // fillBases() takes as success.
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        if (!text.empty()) text += "; ";
        text += reportText(nullptr, textNumber, args);
    }
    std::string text;
};

// The 64-bit FNV-1a hash: each byte is mixed in by exclusive or, then multiplied by the prime. It
// serves to notice changes, not to protect against forgery.
class Fnv64 {
public:
    void add(std::string_view data) {
        for (unsigned char c : data) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ULL;
        }
        // The length closes each piece, so that "ab" then "c" does not feed the same bytes as "a"
        // then "bc".
        add64(data.size());
    }
    // Takes the bytes lowest first by shifting, so the result does not depend on the machine's
    // byte order.
    void add64(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001b3ULL;
        }
    }
    std::string hex() const {
        // Sixteen digits, padded with zeros, and the terminating null.
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
        return buf;
    }

private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// An unreadable file is no error here. It counts as "(missing)", so the fingerprint changes once
// the file can be read; the label makes a renamed file count as a change too.
void addFile(Fnv64& h, const std::string& label, const std::string& path) {
    std::string contents;
    h.add(label);
    h.add(readWholeFile(path, contents) ? contents : std::string("(missing)"));
}

// The fixture counts only when all its files exist; otherwise the setup is made without it and no
// error is raised.
bool fixturePresent(const DemoOptions& o) {
    if (o.squishFixture.empty()) return false;
    for (const char* ext : kSquishExtensions)
        if (!fileExists(o.squishFixture + ext)) return false;
    return true;
}

// The fixture's path relative to the setup: "/data/demo" gives "squish/demo". The template, the
// copying and the area check in fillBases() must all use this same form.
std::string fixtureBaseName(const DemoOptions& o) { return "squish/" + fs::path(o.squishFixture).filename().string(); }

// The files of a folder in name order (regular files only), for the fingerprint
// and for copying.
std::vector<std::string> filesIn(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(directory, ec))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, and the fingerprint depends on the order in which files are
    // added.
    std::sort(names.begin(), names.end());
    return names;
}

// lectrn.cfg from its template: @CODEPAGE@ and @FIXTURE@ filled in; lines that
// start with @IF_FIXTURE are kept (without the marker) only when the fixture
// is part of this setup.
std::string configFromTemplate(const std::string& text, const DemoOptions& o, bool withFixture) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Moves on before the marker is looked at, so that the continue below goes to the next
        // line. A last line without a newline gets one in the output.
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind(kFixtureMarker, 0) == 0) {
            if (!withFixture) continue;
            line.erase(0, std::string(kFixtureMarker).size());
        }
        replaceAll(line, "@CODEPAGE@", std::to_string(o.codePage));
        replaceAll(line, "@FIXTURE@", withFixture ? fixtureBaseName(o) : std::string());
        out += line;
        out += '\n';
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& contents) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    // fclose() stands first so that the file is closed even after a short write; it can also
    // report an error in data that was still buffered.
    return std::fclose(f) == 0 && ok;
}

// Restores the current directory when the generation is over, however it ends.
class CwdGuard {
public:
    CwdGuard() : old_(fs::current_path(ec_)) {}
    ~CwdGuard() {
        std::error_code ec;
        // The path is empty if the current directory could not be read at the start; then there is
        // nothing to go back to. The error code keeps the destructor from throwing.
        if (!old_.empty()) fs::current_path(old_, ec);
    }

private:
    // Must stay declared before old_: members are initialised in this order, and the call that
    // fills old_ writes to ec_.
    std::error_code ec_;
    fs::path old_;
};

// Reads the setup's configuration as lectrn does at start-up (with the current
// directory in the setup) and fills every area. Runs inside `directory`.
bool fillBases(const DemoOptions& o, const std::string& directory, bool withFixture, std::string& error) {
    // Taken before the directory changes, so each return below restores the old one. The message
    // folder is read after the change, so o.sourceDirectory has to be an absolute path.
    CwdGuard guard;
    std::error_code ec;
    fs::current_path(directory, ec);
    if (ec) {
        error = "cannot enter " + directory;
        return false;
    }
    CollectingReporter reporter;
    Configuration config(fs::current_path().string(), 80);
    ColourTable colours;
    {
        ConfigReader reader(config, colours, reporter);
        reader.readConfigFile("lectrn.cfg");
        reader.finish();
    }
    bool noSession = checkConfiguration(config, reporter);
    arrangeAreas(config, reporter);
    // Tested only after both calls, so that the error carries their reports together with the
    // reader's.
    if (!reporter.text.empty() || noSession) {
        error = "lectrn.cfg of the demo: " + (reporter.text.empty() ? std::string("no session") : reporter.text);
        return false;
    }
    const Settings& settings = config.settings;

    bool hudsonMade = false;
    std::map<std::string, bool> used;  // message files by name
    const std::string messages = joinPath(o.sourceDirectory, kMessagesFolder);
    // Each message file starts as unused; the areas mark theirs below.
    for (const std::string& name : filesIn(messages)) used[name] = false;

    for (const AreaDef& area : config.areas.entries()) {
        if (area.isSeparator()) continue;
        // The fixture's base was copied complete with its messages, so it needs no message file
        // and must not be written to.
        if (withFixture && area.format() == FormatSquish && area.path == fixtureBaseName(o)) continue;
        if (area.format() == FormatHudson) {
            // The Hudson areas share one base, made when the first of them is met; later ones only
            // add their messages.
            if (!hudsonMade && !createHudsonBase(area.path.empty() ? "." : area.path, error)) return false;
            hudsonMade = true;
        } else if (area.format() == FormatJam || area.format() == FormatSquish) {
            std::string parent = directoryOf(area.path);
            if (!parent.empty() && !directoryExists(parent) && !makePath(parent)) {
                error = area.tag + ": cannot create " + parent;
                return false;
            }
        }
        // The tag names the message file: an area tagged DEMO takes its messages from DEMO.txt.
        std::string name = area.tag + ".txt";
        std::string text;
        if (!readWholeFile(joinPath(messages, name), text)) {
            error = area.tag + ": no message file " + joinPath(messages, name);
            return false;
        }
        used[name] = true;
        auto source = parseDemoSource(text, name, error);
        if (!source) return false;
        if (!writeDemoArea(area, settings, o.codePage, *source, error)) return false;
    }
    // A message file left over fails the setup, so a misspelt tag or file name does not go
    // unnoticed.
    for (const auto& [name, wasUsed] : used)
        if (!wasUsed) {
            error = "message file " + name + " belongs to no area of lectrn.cfg";
            return false;
        }
    return true;
}

// The demo's nodelist compiled by lenc's own run in the setup's nodelist
// folder: nodelist.len then names the raw file relative to that folder, which
// the lookup also searches, so the setup still works after it is moved (as
// the fresh directory is, onto the old one). A fatal index error is caught
// here and fails the setup instead of ending the generator.
bool compileNodelist(const DemoOptions& o, const std::string& directory, std::string& error) {
    const std::string source = joinPath(o.sourceDirectory, kNodelistFolder);
    const std::string target = joinPath(directory, kNodelistFolder);
    std::error_code ec;
    fs::create_directories(target, ec);
    for (const std::string& name : filesIn(source)) {
        fs::copy_file(joinPath(source, name), joinPath(target, name), ec);
        if (ec) {
            error = "cannot copy " + joinPath(source, name);
            return false;
        }
    }
    if (!fileExists(joinPath(target, kLencDefaultConfig))) {
        error = std::string("no ") + kLencDefaultConfig + " in " + source;
        return false;
    }
    char* output = nullptr;
    size_t outputSize = 0;
    FILE* out = open_memstream(&output, &outputSize);
    if (!out) {
        error = "no memory for lenc's output";
        return false;
    }
    bool indexFailed = false;
    int rc = -1;
    {
        CwdGuard guard;
        fs::current_path(target, ec);
        if (!ec) {
            // The handler refers to the local indexFailed, so the previous one must be put back
            // before this function returns.
            IndexErrorHandler previous = exchangeIndexErrorHandler([&indexFailed](int, long) { indexFailed = true; });
            // The demo names its nodelist without wildcards: the day of the year does not matter.
            rc = runLenc({}, out, 0);
            exchangeIndexErrorHandler(std::move(previous));
        }
    }
    // The buffer and its size are only sure to be up to date after a flush or close, so the stream
    // is closed before they are read. The buffer then belongs to the caller and is freed once
    // copied.
    std::fclose(out);
    const std::string printed(output, outputSize);
    std::free(output);
    // Checked only here, so that the stream and its buffer are released on this path too.
    if (ec) {
        error = "cannot enter " + target;
        return false;
    }
    // lenc goes on past a nodelist it cannot open; the demo must not.
    if (rc != 0 || indexFailed || printed.find("Error opening") != std::string::npos) {
        error = "lenc in " + target + " failed:" + printed;
        return false;
    }
    return true;
}

// Expects a directory without earlier output, because fs::copy_file() as called here fails on an
// existing target. On failure it leaves the partial result for makeDemo() to remove.
bool generateInto(const DemoOptions& o, const std::string& directory, const std::string& fingerprint,
                  std::string& error) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        error = "cannot create " + directory;
        return false;
    }
    const bool withFixture = fixturePresent(o);

    // Takes only the files directly in the source folder. The message files are read by
    // fillBases() and not copied; the nodelist folder is copied by compileNodelist().
    for (const std::string& name : filesIn(o.sourceDirectory)) {
        std::string from = joinPath(o.sourceDirectory, name);
        std::string contents;
        if (!readWholeFile(from, contents)) {
            error = "cannot read " + from;
            return false;
        }
        std::string to = joinPath(directory, name == kConfigTemplate ? std::string("lectrn.cfg") : name);
        if (name == kConfigTemplate) contents = configFromTemplate(contents, o, withFixture);
        if (!writeFile(to, contents)) {
            error = "cannot write " + to;
            return false;
        }
    }
    if (!fileExists(joinPath(directory, "lectrn.cfg"))) {
        error = std::string("no ") + kConfigTemplate + " in " + o.sourceDirectory;
        return false;
    }
    if (!o.mapsDirectory.empty()) {
        for (const char* map : {"readmaps.dat", "writmaps.dat"}) {
            fs::copy_file(joinPath(o.mapsDirectory, map), joinPath(directory, map), ec);
            if (ec) {
                error = std::string("cannot copy ") + map + " from " + o.mapsDirectory;
                return false;
            }
        }
    }
    if (withFixture) {
        fs::create_directories(joinPath(directory, "squish"), ec);
        for (const char* ext : kSquishExtensions) {
            fs::path target = fs::path(directory) / (fixtureBaseName(o) + ext);
            fs::copy_file(o.squishFixture + ext, target, ec);
            // The fixture folder is read-only; the copy is the user's to read and mark.
            if (!ec) fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            if (ec) {
                error = "cannot copy " + o.squishFixture + ext;
                return false;
            }
        }
    }
    if (!fillBases(o, directory, withFixture, error)) return false;
    if (!compileNodelist(o, directory, error)) return false;
    // Written last, so a directory with a stamp has been through every step.
    if (!writeFile(joinPath(directory, kDemoStampName), fingerprint + "\n")) {
        error = "cannot write the stamp file";
        return false;
    }
    return true;
}

}  // namespace

// Covers what the content of the setup is made from. An input added to the generation must be
// added here as well, or makeDemo() would keep an outdated setup as unchanged.
std::string demoFingerprint(const DemoOptions& o) {
    Fnv64 h;
    h.add(kGeneratorVersion);
    h.add64(uint64_t(o.codePage));
    for (const std::string& name : filesIn(o.sourceDirectory)) addFile(h, name, joinPath(o.sourceDirectory, name));
    const std::string messages = joinPath(o.sourceDirectory, kMessagesFolder);
    // The folder in the label keeps a message file apart from a file of the same name in the
    // source folder itself.
    for (const std::string& name : filesIn(messages)) addFile(h, "messages/" + name, joinPath(messages, name));
    const std::string nodelist = joinPath(o.sourceDirectory, kNodelistFolder);
    for (const std::string& name : filesIn(nodelist)) addFile(h, "nodelist/" + name, joinPath(nodelist, name));
    if (!o.mapsDirectory.empty())
        for (const char* map : {"readmaps.dat", "writmaps.dat"}) addFile(h, map, joinPath(o.mapsDirectory, map));
    if (fixturePresent(o)) {
        h.add(fixtureBaseName(o));
        for (const char* ext : kSquishExtensions) addFile(h, ext, o.squishFixture + ext);
    }
    return h.hex();
}

DemoResult makeDemo(const DemoOptions& o, std::string& error) {
    if (o.sourceDirectory.empty() || o.outDirectory.empty()) {
        error = "no source or output directory";
        return DemoResult::Failed;
    }
    const std::string fingerprint = demoFingerprint(o);
    const std::string stamp = joinPath(o.outDirectory, kDemoStampName);
    std::string old;
    // A readable stamp, whatever it says, marks the directory as made by this program and so free
    // to be replaced.
    const bool ours = readWholeFile(stamp, old);
    if (ours && trimRightView(old) == fingerprint && fileExists(joinPath(o.outDirectory, "lectrn.cfg")))
        return DemoResult::Unchanged;

    std::error_code ec;
    if (!ours && fs::exists(o.outDirectory, ec) && !fs::is_empty(o.outDirectory, ec)) {
        // Never delete a directory this program did not make.
        error = o.outDirectory + " exists and was not made by mkdemo; it is left alone";
        return DemoResult::Failed;
    }
    // Formed by appending to the name, so o.outDirectory must not end in a slash, or the fresh
    // directory would lie inside the old one. Remains of an interrupted run are cleared first.
    const std::string fresh = o.outDirectory + ".new";
    fs::remove_all(fresh, ec);
    if (!generateInto(o, fresh, fingerprint, error)) {
        // The old setup has not been touched yet, so after a failure it is still usable.
        fs::remove_all(fresh, ec);
        return DemoResult::Failed;
    }
    // A directory cannot be renamed onto one that has files in it, so the old setup goes first. If
    // the removal fails, the rename reports it.
    fs::remove_all(o.outDirectory, ec);
    fs::rename(fresh, o.outDirectory, ec);
    if (ec) {
        error = "cannot move " + fresh + " to " + o.outDirectory;
        return DemoResult::Failed;
    }
    return DemoResult::Generated;
}
