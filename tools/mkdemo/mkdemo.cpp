// mkdemo: makes a demo setup for lectrn from data/demo (see demo_setup.h).
//
//   mkdemo --source DIR --out DIR [--codepage N] [--maps DIR] [--squish-fixture BASE]
//
// A setup that is already up to date is left as it is, so the last-read state
// of an earlier run survives the next build.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/mkdemo/demo_setup.h"

namespace {

int usage() {
    std::fputs("usage: mkdemo --source DIR --out DIR [--codepage 437|850|866] [--maps DIR]"
               " [--squish-fixture BASE]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--source") options.sourceDirectory = value;
        else if (arg == "--out") options.outDirectory = value;
        else if (arg == "--codepage") options.codePage = std::atoi(value.c_str());
        else if (arg == "--maps") options.mapsDirectory = value;
        else if (arg == "--squish-fixture") options.squishFixture = value;
        else return usage();
    }
    if (options.sourceDirectory.empty() || options.outDirectory.empty()) return usage();
    if (options.codePage != 437 && options.codePage != 850 && options.codePage != 866) return usage();

    std::string error;
    switch (makeDemo(options, error)) {
    case DemoResult::Generated:
        std::printf("mkdemo: made %s\n", options.outDirectory.c_str());
        return 0;
    case DemoResult::Unchanged:
        std::printf("mkdemo: %s is up to date (kept as it is)\n", options.outDirectory.c_str());
        return 0;
    case DemoResult::Failed:
        break;
    }
    std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
    return 1;
}
