/*
 * Runs the real prepare and write steps against message bases on disk, then reads the result back
 * through a newly opened base. A test adds its areas first, since messages and bases are addressed
 * by the index that addArea returns, then adjusts settings or the scripted answers, saves, and
 * checks what was stored, reported and asked. One save context ties the configuration, reporter,
 * script and serial counter together, so all saves made through one world continue the same
 * numbering and add to the same records.
 */
#pragma once
// A fresh world for saving: a configuration in a scratch directory, areas of
// every format in it, a reporter that keeps what it was told, and menus that
// answer from a script.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/reporter.h"
#include "messages/compose/save_context.h"
#include "messages/compose/save_prepare.h"
#include "messages/compose/save_write.h"
#include "msgbase/base_settings.h"
#include "msgbase/control_lines.h"
#include "msgbase/open_area_base.h"
#include "tests/support/scratch_dir.h"

namespace save_test {

struct Report {
    int number;
    std::vector<std::string> args;
};

class RecordingReporter : public Reporter {
public:
    // Texts are copied and numbers turned into strings, so a record outlives the caller's
    // arguments and a test can compare them all as strings.
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        Report r{textNumber, {}};
        for (const TextArg& a : args)
            r.args.push_back(a.kind == TextArg::Text ? std::string(a.text) : std::to_string(a.number));
        reports.push_back(std::move(r));
    }
    std::vector<Report> reports;
};

class ScriptedInteraction : public SaveInteraction {
public:
    int chooseCcMode() override {
        ++ccAsked;
        return ccMode;
    }
    int chooseCrosspostMode() override {
        ++crossAsked;
        return crossMode;
    }
    int pickArea() override { return picked; }
    void busy(bool on) override { busyCalls.push_back(on); }
    // The count goes up before the comparison, also when stopping is off. With stopAfterChecks at
    // 1 the first call gives 1 > 1, false, and the second 2 > 1, true; with 0 the very first call
    // stops.
    bool stopRequested() override { return ++stopChecks > stopAfterChecks && stopAfterChecks >= 0; }
    bool offerKeepText(const std::string&) override { return keep; }

    int ccMode = CcLinePerCopy;
    int crossMode = CrossWithNotes;
    int picked = -1;
    int stopAfterChecks = -1;  // -1: never
    bool keep = true;
    int ccAsked = 0, crossAsked = 0, stopChecks = 0;
    std::vector<bool> busyCalls;
};

inline TextLines lines(std::initializer_list<const char*> texts) {
    TextLines out;
    for (const char* t : texts) out.push_back(TextLine{t});
    return out;
}
inline std::vector<std::string> texts(const TextLines& list) {
    std::vector<std::string> out;
    for (const TextLine& l : list) out.push_back(l.text);
    return out;
}

// A copy that stays valid after the base it was read from is closed.
struct Stored {
    MsgHeader header;
    std::vector<std::string> lines;
};

class SaveWorld {
public:
    SaveWorld() : config(dir.path(), 80) {
        config.settings.userNames.push_back(UserName{"Lectrn User", {}});
        config.settings.addresses.push_back(FtnAddress{2, 200, 1, 0, "fidonet"});
        context.notes.jamPath = dir.path();
        context.notes.hudsonSysPath = dir.path();
        context.notes.echoTossFile = dir.file("echotoss.log");
        context.keepDirectory = dir.path();
        // The lambda holds this world's address and kindsWritten points into it, so a copied or
        // moved world would go on using the old one's counter and flags.
        context.nextSerial = [this] { return serial.next(); };
        context.kindsWritten = &kinds;
    }

    // An area with its base in the scratch directory.
    int addArea(const std::string& tag, int format, int kind, FtnAddress address = {2, 200, 1, 0, "fidonet"}) {
        AreaDef area;
        area.tag = tag;
        area.setType(format, kind);
        area.address = address;
        area.originText = "Origin of " + tag;
        if (format == FormatHudson) {
            area.path = dir.path();
            area.board = int16_t(++hudsonBoards);
            // Hudson areas share one set of files and differ by board number, counted from 1. The
            // files are made for the first board only; making them again would wipe the messages
            // of the earlier boards.
            if (hudsonBoards == 1) {  // an empty Hudson base
                dir.write("msginfo.bbs", std::string(406, '\0'));
                for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"}) dir.write(name, "");
            }
        } else {
            area.path = dir.file(tag);
            // A Fido base is a directory with one file per message, so it has to exist before the
            // first open.
            if (format == FormatFido) ::mkdir(area.path.c_str(), 0777);
        }
        // The area points at the shared defaults, so a test can still change them after the area
        // has been added.
        area.settings = &config.settings.defaultSettings;
        config.areas.addArea(area, config.settings, reporter);
        return config.areas.findByTag(tag);
    }
    AreaDef& area(int index) { return config.areas[size_t(index)]; }

    std::unique_ptr<MsgBase> open(int index) {
        auto base = openAreaBase(area(index), msgBaseConfigFor(area(index), config.settings));
        EXPECT_TRUE(base && base->open() == 1) << area(index).tag;
        return base;
    }

    SaveMessage message(int index, const std::string& to = "All", FtnAddress dest = {}) {
        SaveMessage m;
        m.targetArea = index;
        m.header.from = "Lectrn User";
        m.header.to = to;
        m.header.dest = dest;
        m.header.subject = "Subject";
        m.header.orig = area(index).address;
        m.header.attributes = AttrLocal;
        return m;
    }

    // prepareForSaving and writeMessage with the base of the message's area.
    SaveResult save(SaveMessage& m, TextLines text, bool isRewrite = false, MsgBase* current = nullptr) {
        auto prepared = prepareForSaving(context, std::move(text), m);
        EXPECT_TRUE(prepared.has_value());
        if (!prepared) return {};
        std::unique_ptr<MsgBase> own;
        // A base passed in stays open, with its selected message, and still belongs to the caller;
        // a rewrite depends on that. Otherwise the base opened here is released when the function
        // returns, so that readAll can open it afresh.
        if (!current) {
            own = open(m.targetArea);
            current = own.get();
        }
        return writeMessage(context, m, *prepared, *current, written, isRewrite);
    }

    std::vector<Stored> readAll(int index) {
        std::vector<Stored> out;
        auto base = open(index);
        if (!base) return out;
        // Message positions within a base run from 1 to count().
        for (int rel = 1; rel <= base->count(); ++rel) {
            EXPECT_EQ(base->select(rel), 1);
            EXPECT_EQ(base->read(ReadText), 1) << rel;
            out.push_back(Stored{base->header, texts(base->header.bodyLines)});
            base->closeMessage();
        }
        return out;
    }

    // Declared first because config is built from its path. Members are destroyed in reverse
    // order, so the directory also outlasts everything that uses it.
    test_support::ScratchDir dir{"lectrn-save"};
    Configuration config;
    RecordingReporter reporter;
    ScriptedInteraction ui;
    uint32_t kinds = 0;
    // The first serial handed out is 0x1001. Tests that name a serial count the saves made before
    // it.
    MsgIdSerial serial{0x1000};
    // Has to follow config, reporter and ui, which it is built from.
    SaveContext context{config.settings, config.areas, reporter, ui};
    DateTime written{5, 4, 3, 1, 0, 100};  // 1 Jan 2000 03:04:05
    int hudsonBoards = 0;
};

}  // namespace save_test
