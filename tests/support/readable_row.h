#pragma once
// A screen row as readable text for assertions: 0xC4 '-', 0xFA '.', 0x14 '$',
// other characters outside ASCII '#', control characters '^'; trailing blanks
// removed.

#include <string>

namespace test_support {

inline std::string readableRow(std::string text) {
    for (char& c : text) {
        const unsigned char u = (unsigned char)c;
        if (u == 0xC4) c = '-';
        else if (u == 0xFA) c = '.';
        else if (u == 0x14) c = '$';
        else if (u < 32) c = '^';
        else if (u >= 0x80) c = '#';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace test_support
