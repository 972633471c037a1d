#pragma once
// Runs Debian's crashmail tosser (and crashwrite, its packet maker) on a
// private setup in a temporary directory: inbound, outbound, temp and packet
// directories, a log, and areas in *.msg or JAM format wherever the test says.
//
//   CrashmailHarness cm;                       // skip the test when !cm.ready()
//   cm.addArea("TEST.ECHO", AreaStore::Msg, cm.dir("echo"));
//   cm.writeMessage(message);                  // crashwrite into cm.dir("pkt")
//   cm.toss();                                 // crashmail TOSSDIR pkt NOSECURITY
//
// crashmail exits with 0 even when it fails, so every run also returns its log.

#include <string>
#include <vector>

#include "tests/interop/support/packet_reader.h"
#include "tests/interop/support/run_program.h"
#include "tests/interop/support/temp_dir.h"

enum class AreaStore { Msg, Jam };

struct CrashwriteMessage {
    std::string fromName = "Test Sender";
    std::string fromAddr;        // e.g. 2:5020/200.7
    std::string toName = "All";
    std::string toAddr;          // netmail only
    std::string subject = "Test";
    std::string area;            // empty: netmail
    std::string origin;          // echomail origin text
    std::string text;            // message text; '\n' ends a line
    bool noMsgId = false;
    std::string pktFromAddr;     // empty: fromAddr
    std::string pktToAddr;       // empty: toAddr, or the harness's own address for echomail
};

struct CrashmailRun {
    ProgramResult program;
    std::string log;  // what this run added to the log file
    bool ok() const { return program.started && !program.timedOut; }
};

class CrashmailHarness {
public:
    // ownAddress: the tosser's AKA; link: the one node it exchanges mail with
    // (every echo area is exported to it, every netmail routed through it).
    explicit CrashmailHarness(std::string ownAddress = "2:5020/100", std::string link = "2:5020/200");

    // crashmail and crashwrite are on PATH and the temporary setup exists.
    bool ready() const;
    static bool toolsAvailable();

    const std::string& root() const { return temp_.path(); }
    // A directory under the root, created when missing.
    std::string dir(const std::string& relative) const;
    const std::string& ownAddress() const { return own_; }
    const std::string& link() const { return link_; }
    std::string outbound() const { return dir("out"); }
    std::string packetDir() const { return dir("pkt"); }

    // Where crashmail puts netmail (path: a directory for Msg, a base path without
    // extension for Jam). Default: *.msg in dir("netmail").
    void setNetmail(AreaStore store, const std::string& path);
    void addArea(const std::string& tag, AreaStore store, const std::string& path);
    // Further lines for the prefs file (written before the areas).
    void addPrefsLine(const std::string& line);

    // crashwrite the message into packetDir(); false when it failed.
    bool writeMessage(const CrashwriteMessage& message, std::string* output = nullptr);
    // crashmail SETTINGS prefs TOSSDIR dir NOSECURITY (default: packetDir()).
    CrashmailRun toss(const std::string& directory = "");
    // crashmail SETTINGS prefs SCAN: exports local unsent messages.
    CrashmailRun scan();
    CrashmailRun run(const std::vector<std::string>& arguments);

    // Files in the outbound (names only, sorted).
    std::vector<std::string> outboundFiles() const;
    // Every Type 2 packet in the outbound (".out", ".pkt" and similar), parsed.
    std::vector<Packet> outboundPackets() const;
    std::string prefsPath() const { return temp_ / "crashmail.prefs"; }

private:
    struct Area {
        std::string tag;
        AreaStore store;
        std::string path;
    };
    bool writePrefs() const;
    std::string logText() const;

    TempDir temp_;
    std::string own_;
    std::string link_;
    AreaStore netmailStore_ = AreaStore::Msg;
    std::string netmailPath_;
    std::vector<Area> areas_;
    std::vector<std::string> extraLines_;
    unsigned textCounter_ = 0;
};
