#pragma once
// The program's explicit state as the screens see it: the configuration
// (settings and the area table), the language texts, the colours, the
// character maps, the key bindings, the kinds of mail written (the exit-code
// bits), the message-id serial, the current area and the tag
// sets of the areas. The program (apps/lectrn) owns one and hands it to the
// area list, the area visit and the reader; a test builds one in a few lines:
//
//     Configuration config(home, 80);
//     LanguageTexts texts;
//     ProgramContext program(config, texts);

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "config/configuration.h"
#include "config/language.h"
#include "config/text_format.h"
#include "foundation/text_utils.h"
#include "msgbase/control_lines.h"
#include "msgbase/marked_set.h"
#include "msgbase/msg_base.h"
#include "msgbase/msgid_store.h"

class KeyBindings;
struct CharMaps;
struct ColourTable;

// Services of other parts of the program that the browsing screens start.
// Unset hooks do nothing.
struct ScreenHooks {
    std::function<void(int topic)> showHelp;  // the help viewer
    // The shell, the user's commands and deleting files from the area list
    // and the message list (AREA/LIST dosshell, runexternal, filedelete),
    // with the area the screen shows (null: none).
    std::function<void(int command, const AreaDef* area)> programCommand;
    // The message as the reader shows it, for the message list's header box:
    // the addresses its control lines complete, its text size and quote
    // share. False when it cannot be read; unset, the box shows the list's row.
    std::function<bool(MsgBase& base, AreaDef& area, int32_t rel, MsgHeader& shown)> readShownHeader;
    // A new message in the area of this index (READnewmsg from the area list).
    std::function<void(size_t areaIndex)> newMessage;
};

class ProgramContext {
public:
    ProgramContext(Configuration& config, const LanguageTexts& texts) : config(config), texts(texts) {}
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    Configuration& config;
    const LanguageTexts& texts;
    ColourTable* colours = nullptr;       // the table COLOR lines changed (the screen reads it)
    const CharMaps* charMaps = nullptr;
    KeyBindings* bindings = nullptr;      // the bindings of nextEvent (null: keys untranslated)
    ScreenHooks hooks;

    bool startupDone = false;

    // Bits of the kinds of mail written in this run (netmail 1, echomail 2,
    // local 4, e-mail 8, news 16): the program ends with them as its exit code.
    uint32_t kindsWritten = 0;
    // The run's one serial of message identifiers: seconds since 1970 times
    // 32 when the program context is made.
    MsgIdSerial msgIds = MsgIdSerial::fromClock();
    // The serial of the next MSGID written: past this run's last one and past
    // the last one any instance sharing the RORIREVAVA directory took, so two
    // runs started in the same second never write the same MSGID.
    uint32_t nextMsgId() {
        return SharedMsgIdSerial(msgIds, config.settings.rorirevavaFile(kMsgIdStoreName)).next();
    }
    // The one pseudo-random generator of the run (random origins, taglines,
    // tear lines and template lines), seeded from the clock at start.
    std::mt19937 random{unsigned(std::time(nullptr))};

    // The index in the area table of the area the message list and the reader
    // work on.
    size_t currentArea = 0;

    // The real-numbers switch of the message list (LISTtogglerealmsgno) is kept
    // per settings record, like the MSGLIST settings it sits beside.
    std::unordered_set<const AreaSettings*> realNumbers;

    Settings& settings() { return config.settings; }
    const Settings& settings() const { return config.settings; }
    std::vector<AreaDef>& areas() { return config.areas.entries(); }
    AreaDef& area(size_t index) { return config.areas[index]; }

    // The tag set (marked messages, absolute numbers) of an area; it lives for
    // the rest of the run, across visits.
    // Kept by tag, so that re-sorting the area table (AREALISTSORT 5) keeps it.
    MarkedSet& tagsOf(size_t areaIndex) { return tagSets_[upperCopy(config.areas[areaIndex].tag)]; }

    // A language text, "" when the file has none.
    const char* text(int number) const {
        const char* t = texts.text(number);
        return t ? t : "";
    }
    // A language text filled with arguments (the text comes from a file the
    // user can edit; formatText never trusts it).
    template <typename... Args>
    std::string format(int number, const Args&... args) const {
        if constexpr (sizeof...(Args) == 0) {
            return formatText(text(number), {});
        } else {
            const TextArg list[] = {TextArg(args)...};
            return formatText(text(number), std::span<const TextArg>(list, sizeof...(Args)));
        }
    }

    // The status row (nothing happens while the program has none).
    void setStatusText(std::string_view text) const;
    void showStatusLogo(bool on) const;
    // STATUSLINECLOCK / STATUSLINELOGO again and an empty text.
    void resetStatus() const;
    // The status row of the message list and the reader: tag, the address the
    // area writes from (its RFC address in e-mail and news areas) and description.
    void showAreaStatus(const AreaDef& area) const;

    // A failure of a message base: TextAreaError with the area tag and the
    // text of the error code (TextBaseErrorFirst + code), and that text in a
    // message box.
    std::string baseErrorText(const AreaDef& area, int32_t error) const {
        return format(TextAreaError, area.tag, text(TextBaseErrorFirst + error));
    }
    void showBaseError(const AreaDef& area, int32_t error) const;
    void showBaseError(const MsgBase& base) const;

    void showHelp(int topic) const {
        if (hooks.showHelp) hooks.showHelp(topic);
    }

private:
    std::unordered_map<std::string, MarkedSet> tagSets_;
};
