/*
 * Raises this run's next serial past the last one in the shared file and stores the result under a
 * range lock, so that instances take turns.
 */
#include "msgbase/msgid_store.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/little_endian.h"
#include "foundation/shared_file.h"

uint32_t SharedMsgIdSerial::next() {
    uint32_t serial = local_.next();
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return serial;
    if (lockRange(fd, 0, 4)) {
        uint8_t bytes[4] = {};
        if (readFullyAt(fd, 0, bytes, sizeof bytes) == sizeof bytes) {
            // Serials wrap around 32 bits, so "later" is a positive distance.
            const uint32_t taken = le::get32(bytes);
            // With taken 0xFFFFFFFF and serial 5, taken + 1 wraps to 0 and the distance is -5, so
            // 5 stays.
            if (int32_t(taken + 1 - serial) > 0) serial = taken + 1;
        }
        le::put32(bytes, serial);
        writeFullyAt(fd, 0, bytes, sizeof bytes);
        unlockRange(fd, 0, 4);
        local_ = MsgIdSerial(serial);
    }
    ::close(fd);
    return serial;
}
