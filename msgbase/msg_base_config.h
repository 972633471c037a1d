#pragma once
// What the message bases need from the configuration, as a plain record, so the
// formats do not depend on the settings object and tests can build one in a line.

#include <string>
#include <utility>
#include <vector>

struct MsgBaseConfig {
    std::string fidoLastRead = "lastread";  // FIDOLASTREAD
    int fidoUserNo = 0;                     // FIDOUSERNO
    std::string hudsonPath;                 // HUDSONPATH
    std::string hudsonSysPath;              // HUDSONSYSPATH (empty: the base directory)
    int hudsonUserNo = 0;                   // HUDSONUSERNO
    int squishUserNo = 0;                   // SQUISHUSERNO
    std::string userName;                   // the area's user name, else the first USERNAME
    std::vector<std::pair<std::string, std::string>> pathMaps;  // MAPPATH from, to
};
