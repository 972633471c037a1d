// mkcfgman template descriptions output
//
// Writes the manual page lectrn.cfg(5): the template with the keyword
// sections put in. A keyword without a description fails the build.

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/mkcfgman/keyword_manual.h"

namespace {

bool readWhole(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: mkcfgman template descriptions output\n";
        return 2;
    }
    std::string pageTemplate, descriptions, page, error;
    if (!readWhole(argv[1], pageTemplate) || !readWhole(argv[2], descriptions)) {
        std::cerr << "mkcfgman: cannot read " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }
    if (!buildKeywordManual(pageTemplate, descriptions, page, error)) {
        std::cerr << argv[2] << ": " << error << "\n";
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << page;
    out.close();
    if (!out) {
        std::cerr << "mkcfgman: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
