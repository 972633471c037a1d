// Reading one *.msg file of any content: the header, the text, the control
// lines applied to the header, and the last-read file beside it.

#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "msgbase/control_lines.h"
#include "msgbase/fido/fido_base.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz::scratchDir("lectrn-fuzz-fido");
    // The first two bytes also serve as the last-read file, so odd and short
    // last-read files are tried too.
    fuzz::writeInput(dir + "/lastread", data, size < 3 ? size : 3);
    fuzz::writeInput(dir + "/2.msg", data, size);

    FidoBase base(dir, "lastread", 1);
    if (base.open() != 1) return 0;
    (void)base.getLastRead();
    if (base.count() == 1 && base.select(1) == 1) {
        if (base.read(ReadText) == 1) {
            for (const TextLine& line : base.header.bodyLines) applyControlLine(line.text, base.header);
        }
        (void)base.read(ReadToHash);
        (void)base.read(ReadHeader);
    }
    base.close();
    ::unlink((dir + "/2.msg").c_str());
    return 0;
}
