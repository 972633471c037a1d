#pragma once
// Reads FidoNet Type 2 (and 2+) packets as tossers write them, so that tests
// can look at what a tosser exported. Bounded: a damaged packet ends the list.

#include <cstdint>
#include <string>
#include <vector>

struct PacketAddress {
    int zone = 0;
    int net = 0;
    int node = 0;
    int point = 0;
};

struct PacketMessage {
    int origNode = 0;
    int destNode = 0;
    int origNet = 0;
    int destNet = 0;
    uint16_t attributes = 0;
    std::string date;     // the 20-byte date field up to its NUL
    std::string to;
    std::string from;
    std::string subject;
    std::string text;     // raw text, carriage returns kept

    // Text split at carriage returns (line feeds dropped), without the CR.
    std::vector<std::string> lines() const;
    // The area tag of an echomail message ("AREA:" first line), else empty.
    std::string area() const;
    // First line that starts with prefix, else empty.
    std::string lineStartingWith(const std::string& prefix) const;
};

struct Packet {
    PacketAddress orig;
    PacketAddress dest;
    std::string password;
    std::vector<PacketMessage> messages;
    bool complete = false;  // ended by the 0 message type, nothing damaged
};

bool readPacket(const std::string& path, Packet& packet);
bool parsePacket(const std::string& bytes, Packet& packet);
