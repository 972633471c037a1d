#include "screens/key_bindings.h"

#include "foundation/text_utils.h"
#include "screens/key_commands.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

constexpr size_t kKeysOfCommandLimit = 70;
constexpr const char kKindPrefix[4] = {0, '@', '^', '#'};

// An entry of kind 0 whose key has a character answers every key with that
// character: "Enter" also answers Ctrl-M and the keypad Enter, "l" any key that
// types an l.
bool answers(const KeyBinding& binding, int key) {
    if (binding.keyKind == KindPlain && (binding.key & 0xFF) != 0 && (key & 0xFF) == (binding.key & 0xFF))
        return true;
    return binding.key == key;
}

// The name of a bound key for help pages: its name in the column of its kind,
// or one character.
std::string keyName(const KeyBinding& binding) {
    std::string name;
    if (binding.keyKind >= KindAlt && binding.keyKind <= KindShift) name += kKindPrefix[binding.keyKind];
    size_t count = 0;
    const NamedKey* named = namedKeys(count);
    for (size_t i = 0; i < count; ++i)
        if (binding.keyKind <= KindShift && named[i].codes[binding.keyKind] == binding.key) {
            name += named[i].name;
            return name;
        }
    char ch = binding.keyKind == KindAlt    ? altLetterOf(binding.key)
              : binding.keyKind == KindCtrl ? ctrlLetterOf(binding.key)
                                            : upperAscii(char(binding.key & 0xFF));
    if (ch) name += ch;
    return name;
}

}  // namespace

std::string keyParam(KeyCode code) {
    std::string param(3, '\0');
    param[1] = char(code & 0xFF);
    param[2] = char(code >> 8);
    return param;
}

bool isKeyParam(const std::string& param) { return param.size() == 3 && param[0] == '\0'; }

KeyCode keyOfParam(const std::string& param) {
    if (!isKeyParam(param)) return 0;
    return KeyCode((unsigned char)param[1] | (unsigned char)param[2] << 8);
}

namespace {

// The kind a word's prefix gives (a prefix counts only in words of two or
// more characters); the prefix is taken off the word.
int takeKindPrefix(std::string_view& word) {
    int kind = KindPlain;
    if (word.size() > 1) {
        switch (word[0]) {
        case '@': kind = KindAlt; break;
        case '^': kind = KindCtrl; break;
        case '#': kind = KindShift; break;
        default: break;
        }
        if (kind != KindPlain) word.remove_prefix(1);
    }
    return kind;
}

}  // namespace

bool isKeyWord(std::string_view word) {
    takeKindPrefix(word);
    return word.size() == 1 || findNamedKey(word) != nullptr;
}

KeyCode keyFromText(std::string_view word, int& kind) {
    kind = takeKindPrefix(word);
    if (word.empty()) return 0;
    if (const NamedKey* named = findNamedKey(word)) return named->codes[kind];
    switch (kind) {
    case KindAlt: return altCodeOf(word[0]);
    case KindCtrl: return ctrlCodeOf(word[0]);
    case KindShift: return shiftCodeOf(word[0]);
    default: return plainCodeOf(word[0]);
    }
}

void KeyBindings::addBinding(KeyBinding binding) {
    binding.menuNumber = 0;
    for (KeyBinding& entry : table_)
        if (!entry.isMenuEntry() && entry.key == binding.key && entry.context == binding.context &&
            entry.keyKind == binding.keyKind) {
            entry = std::move(binding);
            return;
        }
    table_.push_back(std::move(binding));
}

void KeyBindings::addMenuEntry(KeyBinding entry) {
    entry.menuNumber = ++menuCount_;
    table_.push_back(std::move(entry));
}

bool KeyBindings::hasKeyBinding() const {
    for (const KeyBinding& entry : table_)
        if (!entry.isMenuEntry()) return true;
    return false;
}

void KeyBindings::clear() {
    table_.clear();
    menuCount_ = 0;
    activeSteps_.clear();
    activePos_ = -1;
    paramIndex_ = 0;
}

void KeyBindings::start(const std::vector<BindingStep>& steps) {
    activeSteps_ = steps;
    activePos_ = -1;
    paramIndex_ = 0;
}

int KeyBindings::nextCommand(int key, char context) {
    if (stepPending()) {
        ++activePos_;
        paramIndex_ = 0;
        return activeSteps_[size_t(activePos_)].command;
    }
    if (key == 0) return -1;
    for (const KeyBinding& entry : table_) {
        if (entry.isMenuEntry() || entry.context != context || entry.steps.empty() || !answers(entry, key))
            continue;
        start(entry.steps);
        activePos_ = 0;
        return activeSteps_[0].command;
    }
    return -1;
}

int KeyBindings::commandOfKey(int key, char context) const {
    if (key == 0) return -1;
    for (const KeyBinding& entry : table_)
        if (!entry.isMenuEntry() && entry.context == context && !entry.steps.empty() && answers(entry, key))
            return entry.steps[0].command;
    return -1;
}

const std::string* KeyBindings::nextParam() {
    if (activePos_ < 0 || activePos_ >= int(activeSteps_.size())) return nullptr;
    const std::vector<std::string>& params = activeSteps_[size_t(activePos_)].params;
    if (paramIndex_ >= params.size()) return nullptr;
    return &params[paramIndex_++];
}

void KeyBindings::repeatLastStep() {
    if (activePos_ < 0) return;
    --activePos_;
    paramIndex_ = 0;
}

bool KeyBindings::startMenuEntry(int number) {
    if (number <= 0) return false;
    for (const KeyBinding& entry : table_)
        if (entry.menuNumber == number) {
            start(entry.steps);
            return true;
        }
    return false;
}

void KeyBindings::nextEvent(UiEvent& event, char context) {
    int pending = popKey();
    if (pending >= 0) {
        event.clear();
        event.setKey(pending);
        return;
    }

    // A pending step runs without a key, except that a dialog waiting for input
    // only takes the macro steps (their keys are typed into it); any other step
    // waits until the dialog has closed.
    bool readKeyboard = !stepPending();
    if (!readKeyboard && dialogReading())
        readKeyboard = !isMacroCommand(activeSteps_[size_t(activePos_ + 1)].command);

    event.clear();
    if (readKeyboard) {
        do event.poll();
        while (event.kind != EventKey && event.kind != EventMouse);
        // The mouse is bound to nothing: the screen under it acts on it.
        if (dialogReading() || event.kind == EventMouse) return;
    }

    int command = nextCommand(readKeyboard ? event.code : 0, context);
    if (command < 0) return;
    if (!isMacroCommand(command)) {
        event.setCommand(command);
        return;
    }
    // The macro's parameters become keys, pushed last first so that they come
    // out in written order; they are not translated again.
    event.clear();
    const std::vector<std::string>& params = activeSteps_[size_t(activePos_)].params;
    for (auto param = params.rbegin(); param != params.rend(); ++param) {
        if (isKeyParam(*param)) {
            pushKey(keyOfParam(*param));
            continue;
        }
        for (auto ch = param->rbegin(); ch != param->rend(); ++ch) pushKey(typedCodeOf((unsigned char)*ch));
    }
}

void KeyBindings::install() {
    setEventSource([this](UiEvent& event, char context) { nextEvent(event, context); });
}

void KeyBindings::uninstall() { setEventSource(nullptr); }

std::string KeyBindings::keysOfCommand(std::string_view name) const {
    const int command = commandNumber(name);
    std::string text;
    bool first = true;
    for (const KeyBinding& entry : table_) {
        if (text.size() > kKeysOfCommandLimit) break;
        if (entry.isMenuEntry() || entry.steps.empty() || entry.steps[0].command != command) continue;
        if (!first) text += ", ";
        first = false;
        text += keyName(entry);
        if (entry.steps.size() > 1) text += "(*)";
    }
    return first ? "n/a" : text;
}
