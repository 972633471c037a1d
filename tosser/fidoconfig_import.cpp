// husky's fidoconfig: NetmailArea, EchoArea and LocalArea lines with their
// options, Address and Sysop, and the language around them that decides which
// lines count (include, set with [NAME] substitution, if/ifdef/else/endif).

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "tosser/area_file.h"
#include "tosser/import_support.h"
#include "tosser/text_config.h"

namespace {

// Counts the files open at the same time, the top one included, not the total number of includes.
constexpr int kIncludeDepthLimit = 16;

// Options of an area line that take a value we have no use for; every other
// unknown option is a flag.
const char* const kOptionsWithValue[] = {"-p", "-$m", "-lr", "-lw", "-sbadd", "-sbign", "-$s", "-fperm",
                                         "-uid", "-gid", "-r", "-w", "-l", "-maxSeenBy"};

// An option missing from this list is taken for a flag, and the word after it is then examined as
// an option itself.
bool takesValue(const std::string& option) {
    for (const char* o : kOptionsWithValue)
        if (equalsNoCase(option, o)) return true;
    return false;
}

// 0: skip the area (pass-through), else the format.
int formatOf(const std::string& word) {
    if (equalsNoCase(word, "Squish")) return FormatSquish;
    if (equalsNoCase(word, "Jam")) return FormatJam;
    if (equalsNoCase(word, "Msg")) return FormatFido;
    return 0;
}

// Starting values for area lines, changed by the defaults keywords. An unset group means 'A' when
// the area is built.
struct AreaDefaults {
    int format = FormatFido;
    std::optional<int16_t> group;
};

// One level of if/ifdef/elseif/else/endif.
struct Condition {
    // Fixed when the level is opened: inside a hidden block no branch can become active, whatever
    // its condition says.
    bool parentActive = true;
    bool taken = false;   // some branch of this level was chosen
    bool active = true;   // lines of the current branch count
};

// Reads one configuration with all its includes. readFile passes each line to actOnLine, which
// calls readFile again for an include, so variables, defaults, addresses and conditions are shared
// by the whole chain and take effect in reading order. Areas and identity are only collected on
// the way; finish hands them over and must come after the outermost readFile.
class FidoconfigReader {
public:
    explicit FidoconfigReader(ImportContext& context) : context_(context) {}

    // False when the file is refused: already in the include chain, or nested too deep.
    bool readFile(const std::string& file);
    void finish();

private:
    void actOnLine(const std::string& raw, const std::string& file, unsigned number);
    bool conditional(const std::vector<std::string>& words, const std::string& line, const std::string& file,
                     unsigned number);
    std::optional<bool> evaluate(const std::string& condition) const;
    std::string substitute(const std::string& line) const;
    bool defined(const std::string& name) const;
    void area(const std::vector<std::string>& words, int kind);
    void defaults(const std::vector<std::string>& words, AreaDefaults& target);
    bool active() const { return conditions_.empty() || conditions_.back().active; }
    void reportOnce(const std::string& file, const std::string& text, unsigned number);

    ImportContext& context_;
    ImportedAreas areas_;
    std::vector<std::string> openFiles_;  // the include chain, for refusing cycles
    std::vector<Condition> conditions_;
    std::map<std::string, std::string> variables_;  // names upper-cased
    // Files that already had a bad line reported.
    std::set<std::string> reportedFiles_;
    AreaDefaults echoDefaults_;
    AreaDefaults netmailDefaults_;
    std::vector<FtnAddress> addresses_;
    std::string sysop_;
};

// A # starts a comment only outside quotes and at the start of the line or after a blank, so a tag
// such as C#.TALK stays whole.
std::string stripFidoComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// insert tells whether the file is new to the set, so only the first bad line of each file is
// reported and one unsupported construct cannot flood the log.
void FidoconfigReader::reportOnce(const std::string& file, const std::string& text, unsigned number) {
    if (reportedFiles_.insert(file).second) context_.reportBadLine(file, cutTo(text, 40), number);
}

// One pass from left to right; inserted text is not searched again, so a value that contains [X]
// stays as it is. With NAME set to fido, /msg/[NAME]/x becomes /msg/fido/x. Variables from set
// lines come before the environment, and only their names are compared without case here.
std::string FidoconfigReader::substitute(const std::string& line) const {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        const size_t open = line.find('[', i);
        // Carries npos along when there is no opening bracket, so the single test below covers
        // both a missing [ and an unclosed one; the rest of the line is then copied unchanged.
        const size_t close = open == std::string::npos ? open : line.find(']', open + 1);
        if (close == std::string::npos) {
            out += line.substr(i);
            break;
        }
        out += line.substr(i, open - i);
        const std::string name = line.substr(open + 1, close - open - 1);
        auto found = variables_.find(upperCopy(name));
        if (found != variables_.end()) out += found->second;
        else if (const char* value = std::getenv(name.c_str())) out += value;
        // An unknown name becomes empty, as an unset variable in a shell.
        i = close + 1;
    }
    return out;
}

// A variable set to an empty value still counts as defined.
bool FidoconfigReader::defined(const std::string& name) const {
    return variables_.count(upperCopy(name)) != 0 || std::getenv(name.c_str()) != nullptr;
}

// "a == b", "a==b", "a != b" (words compared without case, quotes removed).
std::optional<bool> FidoconfigReader::evaluate(const std::string& condition) const {
    // Splitting at the operator, not at blanks, makes a==b and a == b equal. No operator at all
    // gives nullopt, which the caller treats as unreadable.
    for (const char* op : {"==", "!="}) {
        const size_t at = condition.find(op);
        if (at == std::string::npos) continue;
        const std::vector<std::string> left = configWords(condition.substr(0, at));
        const std::vector<std::string> right = configWords(condition.substr(at + 2));
        // Each side may be one word or nothing. An empty side is compared as "", so [OS]==linux
        // with OS unknown is simply false; two unquoted words on a side make the condition
        // unreadable.
        if (left.size() > 1 || right.size() > 1) return std::nullopt;
        const bool same = equalsNoCase(left.empty() ? "" : left[0], right.empty() ? "" : right[0]);
        return op[0] == '=' ? same : !same;
    }
    return std::nullopt;
}

// True when the line was one of the conditional words (and so is used up).
bool FidoconfigReader::conditional(const std::vector<std::string>& words, const std::string& line,
                                   const std::string& file, unsigned number) {
    const std::string& word = words[0];
    // Taken from the line, not from the words, so the condition reaches evaluate with its quotes
    // and spacing intact.
    const std::string rest = std::string(skipBlanks(std::string_view(line).substr(line.find(word) + word.size())));
    // Value of the branch this line opens. ifdef and ifndef without a name are false, while an
    // unreadable comparison is reported and counts as true.
    auto branchValue = [&](bool negate) -> bool {
        if (equalsNoCase(word, "ifdef") || equalsNoCase(word, "ifndef"))
            return words.size() >= 2 && defined(words[1]) != negate;
        std::optional<bool> value = evaluate(rest);
        if (!value) {
            // A condition we cannot read hides nothing.
            reportOnce(file, line, number);
            return true;
        }
        return *value;
    };
    if (equalsNoCase(word, "if") || equalsNoCase(word, "ifdef") || equalsNoCase(word, "ifndef")) {
        // A level is pushed even inside a hidden block, otherwise its endif would close the outer
        // level. The parent's state has to be read before the push, since active() looks at the
        // last level.
        Condition c;
        c.parentActive = active();
        const bool value = branchValue(equalsNoCase(word, "ifndef"));
        c.taken = value;
        c.active = c.parentActive && value;
        conditions_.push_back(c);
        return true;
    }
    if (equalsNoCase(word, "elseif") || equalsNoCase(word, "else") || equalsNoCase(word, "endif")) {
        if (conditions_.empty()) {
            reportOnce(file, line, number);
            return true;
        }
        Condition& c = conditions_.back();
        if (equalsNoCase(word, "endif")) {
            conditions_.pop_back();
        } else if (equalsNoCase(word, "else")) {
            // Setting taken as well keeps any elseif or else that follows on the same level
            // hidden.
            c.active = c.parentActive && !c.taken;
            c.taken = true;
        } else {
            // The condition is evaluated only if the branch could still be chosen, so unreadable
            // ones in skipped branches are not reported. After a false if and a true elseif, taken
            // is true and the following else stays hidden.
            const bool value = !c.taken && c.parentActive && branchValue(false);
            c.active = value;
            c.taken = c.taken || value;
        }
        return true;
    }
    return false;
}

void FidoconfigReader::defaults(const std::vector<std::string>& words, AreaDefaults& target) {
    // Back to the built-in values: Fido format and no group.
    if (words.size() >= 2 && equalsNoCase(words[1], "off")) {
        target = AreaDefaults{};
        return;
    }
    // Stops one short of the end because an option needs a value after it; a last -b or -g alone
    // is ignored.
    for (size_t i = 1; i + 1 < words.size(); ++i) {
        if (equalsNoCase(words[i], "-b")) {
            // A format word that is not recognised leaves the earlier default in force.
            if (int format = formatOf(words[i + 1])) target.format = format;
        } else if (equalsNoCase(words[i], "-g")) {
            target.group = groupKeyOf(words[i + 1]);
        }
    }
}

void FidoconfigReader::area(const std::vector<std::string>& words, int kind) {
    // Tag and path are both required; the word passthrough in place of the path means there is no
    // message base to import.
    if (words.size() < 3 || equalsNoCase(words[2], "passthrough")) return;
    // Local areas share the echo defaults.
    const AreaDefaults& d = kind == KindNet ? netmailDefaults_ : echoDefaults_;
    AreaDef area;
    area.tag = words[1];
    int format = d.format;
    area.group = d.group.value_or('A');
    // Only Address lines read before this one count. Without any, the first address of our own
    // configuration is used, and -a below can replace either.
    if (!addresses_.empty()) area.address = addresses_.front();
    else if (std::optional<FtnAddress> aka = context_.firstAka()) area.address = *aka;
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string& option = words[i];
        const bool hasValue = i + 1 < words.size();
        if (equalsNoCase(option, "-b") && hasValue) {
            // Unlike in the defaults, an unrecognised word here gives 0 and drops the area after
            // the loop.
            format = formatOf(words[++i]);
        } else if (equalsNoCase(option, "-a") && hasValue) {
            area.address = parseFullAddress(words[++i], FtnAddress{});
        } else if (equalsNoCase(option, "-g") && hasValue) {
            area.group = groupKeyOf(words[++i]);
        } else if (equalsNoCase(option, "-d") && hasValue) {
            area.description = words[++i];
        } else if (takesValue(option) && hasValue) {
            // Steps over the value so that it is not examined as an option: in "-p 30 -g B" the 30
            // is skipped and -g is seen next.
            ++i;
        }
        // Anything else is a flag or a link address.
    }
    if (format == 0) return;
    // Has to wait until all options are read, because -b can change the format that decides how
    // the path is treated.
    area.path = importedPath(context_, words[2], format == FormatFido);
    area.setType(format, kind);
    areas_.add(std::move(area));
}

void FidoconfigReader::actOnLine(const std::string& raw, const std::string& file, unsigned number) {
    // Comments go first, so a # that comes out of a variable is kept as text. Substitution comes
    // before the split, so a value with blanks can become several words.
    const std::string line = substitute(stripFidoComment(raw));
    const std::vector<std::string> words = configWords(line);
    if (words.empty()) return;
    // conditional must see every line, even in a hidden block, to keep the levels matched;
    // active() is asked only afterwards, so hidden lines change nothing else.
    if (conditional(words, line, file, number) || !active()) return;
    const std::string& keyword = words[0];
    if (equalsNoCase(keyword, "include")) {
        if (words.size() >= 2) {
            std::string path = words[1];
            // A path that does not start with / is taken relative to the directory of the
            // including file, not the current directory.
            if (!path.empty() && path[0] != '/') path = directoryOf(file) + path;
            if (!readFile(path)) reportOnce(file, line, number);
        }
    } else if (equalsNoCase(keyword, "set")) {
        // The 3 is the length of "set". The rest of the line is used whole, so values may contain
        // blanks without quotes.
        const std::string assignment = std::string(skipBlanks(std::string_view(line).substr(line.find(keyword) + 3)));
        const size_t equals = assignment.find('=');
        const std::string name = std::string(trimRightView(assignment.substr(0, equals)));
        // Without an = the whole text is the name and the value is empty, which still defines the
        // variable.
        std::string value = equals == std::string::npos ? "" : std::string(skipBlanks(assignment.substr(equals + 1)));
        trimRight(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (!name.empty()) variables_[upperCopy(name)] = value;
    } else if (equalsNoCase(keyword, "NetmailArea")) {
        area(words, KindNet);
    } else if (equalsNoCase(keyword, "EchoArea")) {
        area(words, KindEcho);
    } else if (equalsNoCase(keyword, "LocalArea")) {
        area(words, KindLocal);
    } else if (equalsNoCase(keyword, "EchoAreaDefaults")) {
        defaults(words, echoDefaults_);
    } else if (equalsNoCase(keyword, "NetmailAreaDefaults")) {
        defaults(words, netmailDefaults_);
    } else if (equalsNoCase(keyword, "Address")) {
        if (words.size() >= 2) addresses_.push_back(parseFullAddress(words[1], FtnAddress{}));
    } else if (equalsNoCase(keyword, "Sysop")) {
        // The 5 is the length of "Sysop". Using the rest of the line lets a name of several words
        // stand without quotes; one enclosing pair is removed.
        std::string name = std::string(skipBlanks(std::string_view(line).substr(line.find(keyword) + 5)));
        trimRight(name);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        sysop_ = name;
    }
    // BadArea, DupeArea and the hundreds of other keywords say nothing we use.
}

bool FidoconfigReader::readFile(const std::string& file) {
    // The full path makes different spellings of the same file compare equal; if it cannot be
    // found, the name as given has to do.
    const std::string key = fullPath(file).value_or(file);
    for (const std::string& open : openFiles_)
        if (open == key) return false;
    if (int(openFiles_.size()) >= kIncludeDepthLimit) return false;
    // The entry is removed again after reading, so including a file twice in a row is allowed and
    // only a file that includes itself, directly or through others, is refused.
    openFiles_.push_back(key);
    const size_t depth = conditions_.size();
    forEachTextConfigLine(file, context_, [&](const std::string& line, unsigned number) { actOnLine(line, file, number); });
    // An if left open at the end of a file ends with it.
    conditions_.resize(std::min(conditions_.size(), depth));
    openFiles_.pop_back();
    return true;
}

// Runs once after reading. Identity goes out before the areas.
void FidoconfigReader::finish() {
    context_.offerIdentity(addresses_, sysop_);
    areas_.addTo(context_);
}

}  // namespace

void importFidoconfig(const std::string& file, ImportContext& context) {
    FidoconfigReader reader(context);
    // The result needs no check: with an empty include chain neither reason for refusal can apply.
    reader.readFile(file);
    reader.finish();
}
