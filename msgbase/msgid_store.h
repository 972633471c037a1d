#pragma once
// MSGID serials that stay unique when several instances of the program run at
// once (two users, or one user with two terminals). The serial of a run starts
// from the clock, so two runs started in the same second would hand out the
// same numbers; a small shared file remembers the last serial any instance
// took, and each new serial is past both that and this run's own.

#include <cstdint>
#include <string>

#include "msgbase/control_lines.h"

inline constexpr const char* kMsgIdStoreName = "lectmsid.dat";

class SharedMsgIdSerial {
public:
    // file: the shared store (4 bytes, little-endian); it is made when missing.
    SharedMsgIdSerial(MsgIdSerial& local, std::string file) : local_(local), file_(std::move(file)) {}
    // The next serial. When the store cannot be used the run's own serial is
    // taken, as it would be without one.
    uint32_t next();

private:
    MsgIdSerial& local_;
    std::string file_;
};
