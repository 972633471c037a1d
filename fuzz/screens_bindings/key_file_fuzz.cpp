// Any bytes as a key file: reading never fails hard, and every binding it
// makes can be looked up, listed and run step by step.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/reporter.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"

namespace {

const std::string& keyFilePath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/key-fuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
        return std::string(dir ? dir : "/tmp") + "/lectkeys.cfg";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = keyFilePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    NullReporter reporter;
    KeyBindings bindings;
    bindings.readKeyFile(path, reporter, size % 2 ? 80 : 5);  // also a screen too narrow for titles

    for (const KeyBinding& entry : bindings.table()) {
        if (entry.steps.empty() || entry.context == 0) __builtin_trap();  // nothing empty is ever added
        (void)bindings.keysOfCommand(commandName(entry.steps[0].command));
        if (entry.isMenuEntry()) bindings.startMenuEntry(entry.menuNumber);
        else bindings.nextCommand(entry.key, entry.context);
        while (true) {
            while (const std::string* param = bindings.nextParam()) (void)keyOfParam(*param);
            if (!bindings.stepPending()) break;
            if (bindings.nextCommand(0, entry.context) < 1) __builtin_trap();
        }
    }
    return 0;
}
