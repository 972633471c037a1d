#pragma once
// Builds *.msg files byte by byte (independently of the code under test) and
// runs checks with the permissions of an ordinary user.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RawMsg {
    std::string from = "Alice Sender";
    std::string to = "Bob Receiver";
    std::string subject = "Subject line";
    std::string date = "05 Jan 05  13:14:15";
    uint16_t timesRead = 0;
    uint16_t destNode = 0;
    uint16_t origNode = 0;
    uint16_t cost = 0;
    uint16_t origNet = 0;
    uint16_t destNet = 0;
    uint16_t arrivalDate = 0;
    uint16_t arrivalTime = 0;
    uint16_t replyTo = 0;
    uint16_t attributes = 0;
    uint16_t nextReply = 0;
    std::string text = "Hello\r";  // stored as is, then a NUL
    bool endWithNul = true;

    std::string bytes() const;
};

// Writes dir/name with the message bytes.
void writeRawMsg(const std::string& dir, const std::string& name, const RawMsg& m);
// Little-endian 16-bit value at offset of a file's bytes.
uint16_t word16(const std::string& bytes, size_t offset);
// Names in the directory (sorted, hidden ones included).
std::vector<std::string> directoryNames(const std::string& dir);
// Runs check as an unprivileged user when the test runs as root (so that file
// permissions apply), else directly; true when check returned true. The tree
// is opened to others for that; ordinaryUserCanReach tells whether the
// directories above it let such a user through at all.
bool ordinaryUserCanReach(const std::string& tree);
bool asOrdinaryUser(const std::string& tree, const std::function<bool()>& check);
