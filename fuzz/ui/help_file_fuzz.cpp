// Feeds arbitrary bytes to the help-file reader as a whole help file, and
// loads every topic its index names.

#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "ui/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchDir("lectern-fuzz-help") + "/lectrn.hlp";
    fuzz::writeInput(path, data, size);
    HelpFile file;
    if (!file.open(path)) return 0;
    HelpTopic topic;
    for (uint32_t number = 0; number < 16 && file.errors() == 0; ++number) {
        if (!file.loadTopic(uint16_t(number), topic)) continue;
        // A topic that loads must hold its links inside its text.
        for (const HelpLink& link : topic.links)
            if (size_t(link.offset) + link.length > topic.text.size()) __builtin_trap();
        expandCommandNames(topic.text, [](const std::string& name) { return name + name; });
    }
    return 0;
}
