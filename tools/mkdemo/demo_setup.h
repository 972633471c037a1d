#pragma once
// Makes one demo setup directory: the configuration (from lectrn.cfg.in), the
// key file, template, origins and taglines, the character maps, every
// area's message base filled from data/demo/messages/, and the nodelist of
// data/demo/nodelist/ compiled by lenc for the lookup.
//
// The directory is made once and then kept: the user's last-read pointers and
// lectlast.dat live in it, so a later build must not throw them away. A stamp
// file holds a fingerprint of everything the setup is made from; only when that
// changes is the directory made anew (into a fresh sibling directory that then
// replaces the old one, so a failed run never leaves half a setup behind).

#include <string>

struct DemoOptions {
    std::string sourceDirectory;  // data/demo
    std::string outDirectory;     // e.g. <build>/demo
    int codePage = 437;           // CODEPAGE of the setup and of its IBMPC texts
    std::string mapsDirectory;    // readmaps.dat and writmaps.dat for that code page; empty: none
    // Base path (without extension) of a real Squish area copied in when its
    // files exist; empty: none.
    std::string squishFixture;
};

enum class DemoResult { Generated, Unchanged, Failed };

constexpr const char* kDemoStampName = ".mkdemo-stamp";

DemoResult makeDemo(const DemoOptions& options, std::string& error);

// The fingerprint kept in the stamp file (hex text).
std::string demoFingerprint(const DemoOptions& options);
