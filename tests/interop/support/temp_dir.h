#pragma once
// The scratch directory of the interoperability tests: the shared one, with a
// "/" that joins a name to it the way the peers' paths are written here.

#include <string>

#include "tests/support/scratch_dir.h"

class TempDir : public test_support::ScratchDir {
public:
    using ScratchDir::ScratchDir;
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return file(relative); }
};

using test_support::readFile;
using test_support::removeTree;
using test_support::writeFile;
