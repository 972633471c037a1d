// lenc: the nodelist compiler. Everything but the process set-up lives in the
// nodelist library.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/btree_index.h"
#include "nodelist/nodelist_compiler.h"

namespace {

[[noreturn]] void fatalIndexError(int code, long record) {
    std::fputs("\nFATAL ERROR!\n", stdout);
    if (record >= 0)
        std::printf("%s - Record Number %ld", indexErrorText(code), record);
    else
        std::printf("%s", indexErrorText(code));
    std::fputs("\n\n", stdout);
    std::fflush(stdout);
    std::exit(-1);
}

int dayOfYear() {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local.tm_yday;
}

}  // namespace

int main(int argc, char** argv) {
    // The compiler builds its tables in turn: memory one of them gives back is
    // kept for the next instead of being returned and faulted in anew.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    setIndexErrorHandler(fatalIndexError);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runLenc(args, stdout, dayOfYear());
}
