/*
 * Swaps marked command names for their keys within a copy of the line, pair by pair from the left;
 * a marker without a partner stays as it is.
 */
#pragma once
// expandCommandNames (help_file.h), kept apart so that help_file.h stays a
// page of declarations.

#include <string>

template <typename KeysOf>
std::string expandCommandNames(const std::string& line, KeysOf&& keysOf) {
    std::string out = line;
    size_t from = 0;
    for (;;) {
        const size_t first = out.find(kCommandMarker, from);
        if (first == std::string::npos) break;
        const size_t second = out.find(kCommandMarker, first + 1);
        if (second == std::string::npos) break;
        // With markers at 0 and 7 around " Quit ", the name is "Quit" and the width 7: "Alt+X"
        // gets two blanks, and position 7 becomes a third. As the length holds, second stays valid
        // after the replacement.
        std::string name = out.substr(first + 1, second - first - 1);
        const size_t start = name.find_first_not_of(' ');
        const size_t end = name.find_last_not_of(' ');
        name = start == std::string::npos ? std::string() : name.substr(start, end - start + 1);
        std::string keys = keysOf(name);
        const size_t width = second - first;
        keys.resize(width, ' ');
        out.replace(first, width, keys);
        out[second] = ' ';
        from = second + 1;
    }
    return out;
}
