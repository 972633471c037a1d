// Terminal input is outside input: whatever bytes arrive (pasted text full of
// escape sequences, line noise, a hostile terminal reply), decoding must end,
// consume everything and produce only real keys and mouse reports inside the
// range a terminal can name. The first byte chooses the
// code page and whether the input arrives in two parts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int codePages[] = {437, 850, 866};
    KeyDecoder decoder(codePages[data[0] % 3]);
    decoder.addSequence("\x1b[25~", 0x5400);
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t split = (data[0] >> 2) % (bytes.size() + 1);

    auto drain = [&](bool idle) {
        for (;;) {
            KeyCode code = 0;
            const KeyDecoder::Result result = decoder.next(code, idle);
            if (result == KeyDecoder::Result::Key && code == 0) std::abort();
            if (result == KeyDecoder::Result::Mouse) {
                const MouseReport& report = decoder.mouseReport();
                if (report.x < 0 || report.y < 0 || report.x >= 100000 || report.y >= 100000) std::abort();
            }
            if (result != KeyDecoder::Result::Key && result != KeyDecoder::Result::Mouse) return;
        }
    };
    decoder.feed(bytes.substr(0, split));
    drain(false);
    decoder.feed(bytes.substr(split));
    drain(true);
    if (decoder.hasPending()) std::abort();
    return 0;
}
