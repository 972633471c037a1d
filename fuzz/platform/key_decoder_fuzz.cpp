// Terminal input is outside input: whatever bytes arrive (pasted text full of
// escape sequences, line noise, a hostile terminal reply), decoding must end,
// consume everything and produce only real keys. The first byte chooses the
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

    KeyCode code = 0;
    decoder.feed(bytes.substr(0, split));
    while (decoder.next(code, false) == KeyDecoder::Result::Key)
        if (code == 0) std::abort();
    decoder.feed(bytes.substr(split));
    while (decoder.next(code, true) == KeyDecoder::Result::Key)
        if (code == 0) std::abort();
    if (decoder.hasPending()) std::abort();
    return 0;
}
