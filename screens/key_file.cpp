// Reading "lectkeys.cfg": key bindings and user-menu entries.
//
//   [platform] key command ["text" | key ...] command ...
//   [platform] MenuAll|MenuOpus|MenuHudson|MenuJAM|MenuSquish "~T~itle" command ...
//
// A platform word (DOS, 386, OS2, W32, Unix, Linux) limits a line to the
// platforms it names. This program keeps the key files of the OS/2 program it
// replaces working unchanged, so it takes the lines meant for OS/2; a user who
// writes key files on this system marks them LINUX or UNIX, and those count too.

#include <algorithm>
#include <iterator>
#include <optional>

#include "config/reporter.h"
#include "config/settings.h"
#include "foundation/line_reader.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"

namespace {

constexpr size_t kLineLimit = 8190;
constexpr size_t kCommandWordLimit = 128;
constexpr int kOwnPlatforms = 4 | 16;  // OS2, Unix/Linux
constexpr int kTitleMargin = 10;
constexpr size_t kReportedWordLimit = 35;

struct NamedValue {
    const char* name;
    int value;
};

const NamedValue kPlatforms[] = {{"DOS", 1}, {"386", 2}, {"OS2", 4}, {"W32", 8}, {"Unix", 16}, {"Linux", 16}};
const NamedValue kMenuWords[] = {
    {"MenuAll", MenuAll}, {"MenuHudson", MenuHudson}, {"MenuSquish", MenuSquish},
    {"MenuJAM", MenuJAM}, {"MenuOpus", MenuOpus}};

const NamedValue* findWord(const NamedValue* table, size_t count, std::string_view word) {
    for (size_t i = 0; i < count; ++i)
        if (equalsNoCase(word, table[i].name)) return &table[i];
    return nullptr;
}

bool isWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits off the first word; rest is what follows the character that ended it.
std::string_view takeWord(std::string_view text, std::string_view& rest) {
    size_t start = 0;
    while (start < text.size() && isWordSeparator(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && !isWordSeparator(text[end])) ++end;
    rest = end < text.size() ? text.substr(end + 1) : std::string_view();
    return text.substr(start, end - start);
}

// After a command: a quoted word is a text, a word with a key prefix or a key
// name is a key; anything else is the next command.
bool isParameter(const SplitArgument& arg) {
    if (arg.quoted) return true;
    if (arg.text.empty()) return false;
    char first = arg.text[0];
    return first == '#' || first == '^' || first == '@' || findNamedKey(arg.text) != nullptr;
}

}  // namespace

bool KeyBindings::readKeyFile(const std::string& path, Reporter& reporter, int screenColumns) {
    LineReader reader(path, kLineLimit);
    if (!reader.isOpen()) return false;
    std::string line;
    bool tooLong = false;
    while (reader.nextWhole(line, tooLong)) {
        std::optional<std::string> text = stripComment(line);
        if (!text) continue;
        if (tooLong) {
            // Its rest would otherwise be taken as a line of its own and its
            // words as bindings: the line is named once and left out whole.
            std::string_view rest;
            reporter.report(TextInvalidValue, path, cutTo(takeWord(*text, rest), kReportedWordLimit), reader.lineNumber());
            continue;
        }
        parseLine(*text, path, reader.lineNumber(), reporter, screenColumns);
    }
    return true;
}

void KeyBindings::parseLine(std::string_view line, const std::string& path, unsigned lineNumber,
                            Reporter& reporter, int screenColumns) {
    std::string_view rest;
    std::string_view word = takeWord(line, rest);
    if (word.empty()) return;
    if (const NamedValue* platform = findWord(kPlatforms, std::size(kPlatforms), word)) {
        if (!(platform->value & kOwnPlatforms)) return;
        word = takeWord(rest, rest);
        if (word.empty()) return;
    }

    KeyBinding binding;
    std::string_view commands = rest;
    const NamedValue* menu = findWord(kMenuWords, std::size(kMenuWords), word);
    if (menu) {
        size_t open = rest.find('"');
        size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
        if (close == std::string_view::npos) {
            reporter.report(TextWrongArgumentCount, path, lineNumber);
            return;
        }
        binding.baseKind = uint8_t(menu->value);
        binding.title = std::string(rest.substr(open + 1, close - open - 1));
        for (char& c : binding.title)
            if (c == '~') c = '\x08';
        binding.title = cutTo(binding.title, size_t(std::max(0, screenColumns - kTitleMargin)));
        commands = skipBlanks(rest.substr(close + 1));
    } else {
        if (!isKeyWord(word)) {
            reporter.report(TextUnknownKeyCommand, path, lineNumber, word);
            return;
        }
        int kind = 0;
        binding.key = keyFromText(word, kind);
        binding.keyKind = uint8_t(kind);
    }

    if (!parseCommands(commands, binding, path, lineNumber, reporter)) return;
    if (menu) addMenuEntry(std::move(binding));
    else addBinding(std::move(binding));
}

bool KeyBindings::parseCommands(std::string_view list, KeyBinding& binding, const std::string& path,
                                unsigned lineNumber, Reporter& reporter) {
    std::vector<SplitArgument> words = splitArgumentsMarked(list, kCommandWordLimit);
    if (words.empty()) {
        reporter.report(TextWrongArgumentCount, path, lineNumber);
        return false;
    }
    size_t i = 0;
    while (i < words.size()) {
        const std::string& name = words[i++].text;
        int command = commandNumber(name);
        if (command < 0) {
            reporter.report(TextUnknownKeyCommand, path, lineNumber, name);
            continue;
        }
        if (!binding.context) binding.context = commandContext(command);
        BindingStep step{command, {}};
        for (; i < words.size() && isParameter(words[i]); ++i) {
            const SplitArgument& word = words[i];
            if (word.quoted) {
                // Parameters are C strings to the commands that read them.
                std::string text = word.text.substr(0, word.text.find('\0'));
                if (!text.empty()) step.params.push_back(std::move(text));
            } else if (isKeyWord(word.text)) {
                int kind = 0;
                step.params.push_back(keyParam(keyFromText(word.text, kind)));
            } else {
                reporter.report(TextUnknownKeyCommand, path, lineNumber, word.text);  // "@Foo": no key to type
            }
        }
        binding.steps.push_back(std::move(step));
    }
    return !binding.steps.empty();  // all words unknown: the line binds nothing
}

std::string findKeyFile(const Settings& settings) {
    const std::string& configured = settings.lectrnKeys;
    if (fileExists(configured)) return configured;
    if (fileExists("lectkeys.cfg")) return "lectkeys.cfg";
    // RORIREVAVA holds the key file only for a relative name; an absolute one
    // has already been looked for.
    if (!configured.empty() && configured[0] == '/') return configured;
    return settings.rorirevavaFile(configured);
}

bool loadKeyBindings(KeyBindings& bindings, const Settings& settings, Reporter& reporter, int screenColumns) {
    if (settings.keybDefaults) bindings.loadDefaultBindings();
    const std::string path = findKeyFile(settings);
    bindings.readKeyFile(path, reporter, screenColumns);
    if (bindings.hasKeyBinding()) return true;
    reporter.report(TextNoKeyBindings, path);
    return false;
}
