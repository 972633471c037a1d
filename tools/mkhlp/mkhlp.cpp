// mkhlp: builds the help file lectrn.hlp from its readable source.
//
//   mkhlp <source> <output>
//
// Every error in the source is printed as "file:line: message" and the
// build fails, so a help file with a broken link never reaches a user.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/mkhlp/help_source.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkhlp <source> <output>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkhlp: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const HelpSource source = compileHelpSource(text.str(), argv[1]);
    for (const HelpSourceError& e : source.errors)
        std::fprintf(stderr, "%s:%u: %s\n", e.file.c_str(), e.line, e.message.c_str());
    if (!source.errors.empty()) return 1;
    const std::vector<uint8_t> bytes = encodeHelpFile(source.topics);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "mkhlp: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
