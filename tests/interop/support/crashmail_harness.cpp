/*
 * Drives crashmail and crashwrite as child processes inside one temporary directory and gathers
 * what they leave there. Areas, the netmail store and extra settings are only collected in memory;
 * each crashmail run first writes the whole prefs file from them, so a change made between two
 * runs counts from the next one. Messages go through crashwrite into the packet directory, a toss
 * takes them from there into the areas, and exported mail comes back as parsed packets from the
 * outbound directory.
 */
#include "tests/interop/support/crashmail_harness.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

const char* storeWord(AreaStore store) { return store == AreaStore::Jam ? "JAM" : "MSG"; }

// Nothing is escaped, so the text must not hold a quotation mark itself.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

CrashmailHarness::CrashmailHarness(std::string ownAddress, std::string link)
    : temp_("lectrn-crashmail"), own_(std::move(ownAddress)), link_(std::move(link)) {
    // Without a temporary directory nothing is created, and ready() then reports false.
    if (!temp_.valid()) return;
    for (const char* d : {"in", "out", "tmp", "pkt", "bad", "netmail"}) dir(d);
    netmailPath_ = dir("netmail");
}

bool CrashmailHarness::toolsAvailable() { return programOnPath("crashmail") && programOnPath("crashwrite"); }

bool CrashmailHarness::ready() const { return temp_.valid() && toolsAvailable(); }

// Creates one level only, so the parent of a nested path must be made first. The result of mkdir
// is ignored because the directory usually exists already: outbound() and packetDir() come through
// here at each call.
std::string CrashmailHarness::dir(const std::string& relative) const {
    std::string path = temp_ / relative;
    ::mkdir(path.c_str(), 0755);
    return path;
}

void CrashmailHarness::setNetmail(AreaStore store, const std::string& path) {
    netmailStore_ = store;
    netmailPath_ = path;
}

void CrashmailHarness::addArea(const std::string& tag, AreaStore store, const std::string& path) {
    areas_.push_back(Area{tag, store, path});
}

void CrashmailHarness::addPrefsLine(const std::string& line) { extraLines_.push_back(line); }

bool CrashmailHarness::writePrefs() const {
    // Absolute paths only: crashmail resolves nothing itself. Without the ROUTE
    // line netmail to other nodes is dropped.
    std::string p;
    p += "SYSOP \"Test Sysop\"\n";
    p += "LOGFILE " + quoted(temp_ / "crashmail.log") + "\n";
    p += "LOGLEVEL 6\n";
    p += "DUPEFILE " + quoted(temp_ / "crashmail.dupes") + " 200\n";
    p += "INBOUND " + quoted(temp_ / "in") + "\n";
    p += "OUTBOUND " + quoted(temp_ / "out") + "\n";
    p += "TEMPDIR " + quoted(temp_ / "tmp") + "\n";
    p += "CREATEPKTDIR " + quoted(temp_ / "tmp") + "\n";
    p += "PACKETDIR " + quoted(temp_ / "out") + "\n";
    p += "STATSFILE " + quoted(temp_ / "crashmail.stats") + "\n";
    for (const std::string& line : extraLines_) p += line + "\n";
    p += "AKA " + own_ + "\n";
    p += "NODE " + link_ + " \"\" \"\"\n";
    p += "ROUTE \"*:*/*.*\" " + quoted(link_) + " " + own_ + "\n";
    p += "NETMAIL \"NETMAIL\" " + own_ + " " + storeWord(netmailStore_) + " " + quoted(netmailPath_) + "\n";
    p += "AREA \"BAD\" " + own_ + " MSG " + quoted(temp_ / "bad") + "\n";
    // Each EXPORT line applies to the AREA line before it, so the two must stay together.
    for (const Area& a : areas_) {
        p += "AREA " + quoted(a.tag) + " " + own_ + " " + storeWord(a.store) + " " + quoted(a.path) + "\n";
        p += "EXPORT " + link_ + "\n";
    }
    return writeFile(prefsPath(), p);
}

std::string CrashmailHarness::logText() const { return readFile(temp_ / "crashmail.log"); }

// If the prefs file cannot be written, crashmail is not started and the default result goes back
// with an empty log.
CrashmailRun CrashmailHarness::run(const std::vector<std::string>& arguments) {
    CrashmailRun result;
    if (!writePrefs()) return result;
    std::string before = logText();
    std::vector<std::string> args = {"crashmail", "SETTINGS", prefsPath()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    result.program = runProgram(args, root());
    std::string after = logText();
    // The log file grows across runs, so only the part past its old length belongs to this one:
    // with 1200 bytes before and 1500 after, the last 300 are returned. A file that became shorter
    // was started anew and is returned whole.
    result.log = after.size() >= before.size() ? after.substr(before.size()) : after;
    return result;
}

CrashmailRun CrashmailHarness::toss(const std::string& directory) {
    return run({"TOSSDIR", directory.empty() ? packetDir() : directory, "NOSECURITY"});
}

CrashmailRun CrashmailHarness::scan() { return run({"SCAN"}); }

bool CrashmailHarness::writeMessage(const CrashwriteMessage& m, std::string* output) {
    // The counter gives each message its own file, text1.txt, text2.txt and so on, so an earlier
    // text is not overwritten.
    std::string textFile = temp_ / ("text" + std::to_string(++textCounter_) + ".txt");
    if (!writeFile(textFile, m.text)) return false;
    std::vector<std::string> args = {"crashwrite", "DIR", packetDir(), "FROMNAME", m.fromName,
                                     "TONAME", m.toName, "SUBJECT", m.subject, "TEXT", textFile};
    if (!m.fromAddr.empty()) args.insert(args.end(), {"FROMADDR", m.fromAddr});
    if (!m.toAddr.empty()) args.insert(args.end(), {"TOADDR", m.toAddr});
    if (!m.area.empty()) args.insert(args.end(), {"AREA", m.area});
    if (!m.origin.empty()) args.insert(args.end(), {"ORIGIN", m.origin});
    if (m.noMsgId) args.push_back("NOMSGID");
    if (!m.pktFromAddr.empty()) args.insert(args.end(), {"PKTFROMADDR", m.pktFromAddr});
    // crashmail refuses packets addressed to zone 0 (an echomail without TOADDR).
    std::string pktTo = !m.pktToAddr.empty() ? m.pktToAddr : (m.toAddr.empty() ? own_ : "");
    // An explicit pktToAddr wins. With only toAddr set the option is left out and crashwrite uses
    // that address; with neither, the packet goes to the harness's own address, 2:5020/100 by
    // default.
    if (!pktTo.empty()) args.insert(args.end(), {"PKTTOADDR", pktTo});

    // crashwrite reports success by its exit code only; a new packet in the
    // directory is the proof that it wrote one.
    auto packets = [this] {
        // Counts names that do not start with a dot, which leaves out "." and ".."; a directory
        // that cannot be opened counts as 0.
        size_t n = 0;
        if (DIR* d = ::opendir(packetDir().c_str())) {
            while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
            ::closedir(d);
        }
        return n;
    };
    // Has to be counted before crashwrite runs, since packets of earlier messages may still lie
    // there: going from 2 to 3 is success, staying at 2 is failure.
    size_t before = packets();
    ProgramResult r = runProgram(args, root());
    if (output) *output = r.output;
    return r.started && r.exitStatus == 0 && packets() > before;
}

std::vector<std::string> CrashmailHarness::outboundFiles() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(outbound().c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir gives names in no fixed order; sorting keeps the packet order the same for the
    // tests.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Packet> CrashmailHarness::outboundPackets() const {
    std::vector<Packet> packets;
    for (const std::string& name : outboundFiles()) {
        Packet packet;
        // A file that readPacket rejects is dropped silently, even if some of its messages were
        // read before the error. A test that must notice this can compare with outboundFiles().
        if (readPacket(outbound() + "/" + name, packet)) packets.push_back(std::move(packet));
    }
    return packets;
}
