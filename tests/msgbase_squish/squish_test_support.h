#pragma once
// Helpers shared by the Squish tests: a temporary directory per test, raw file
// access for building and damaging bases, and a message maker.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/little_endian.h"
#include "msgbase/msg_base.h"
#include "msgbase/squish/squish_base.h"
#include "msgbase/squish/squish_check.h"
#include "tests/support/scratch_dir.h"

namespace squish_test {

using test_support::readFile;
using test_support::ScratchDir;
using test_support::writeFile;

inline uint32_t get32(const std::string& data, size_t offset) {
    return le::get32(reinterpret_cast<const uint8_t*>(data.data()) + offset);
}

inline void put32(std::string& data, size_t offset, uint32_t value) {
    le::put32(reinterpret_cast<uint8_t*>(data.data()) + offset, value);
}

inline void put16(std::string& data, size_t offset, uint16_t value) {
    le::put16(reinterpret_cast<uint8_t*>(data.data()) + offset, value);
}

inline TextLines lines(std::initializer_list<const char*> texts) {
    TextLines out;
    for (const char* t : texts) out.push_back(TextLine{t});
    return out;
}

// Fills the header of base with a simple message.
inline void prepareMessage(MsgBase& base, const std::string& from, const std::string& to,
                           const std::string& subject, const std::string& body) {
    clearHeader(base.header);
    base.header.from = from;
    base.header.to = to;
    base.header.subject = subject;
    base.header.orig = FtnAddress{2, 5020, 1, 0, ""};
    base.header.dest = FtnAddress{2, 5020, 2, 3, ""};
    base.header.written = DateTime{4, 5, 6, 7, 8, 124};
    base.header.attributes = AttrLocal;
    base.header.bodyLines.push_back(TextLine{body});
}

// Appends a message whose body is `body` and returns its UMSGID (0 on failure).
inline int addMessage(SquishBase& base, const std::string& to, const std::string& body,
                      const std::string& subject = "subject") {
    prepareMessage(base, "Sender", to, subject, body);
    if (base.write(0) != 1) return 0;
    return base.header.number;
}

// Body text (lines joined) of the current message.
inline std::string readBody(SquishBase& base) {
    if (base.read(ReadText) != 1) return "<read failed " + std::to_string(base.lastError) + ">";
    std::string text;
    for (const TextLine& l : base.header.bodyLines) text += l.text;
    base.closeMessage();
    return text;
}

}  // namespace squish_test
