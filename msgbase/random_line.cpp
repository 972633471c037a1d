/*
 * Counts the file's lines unless the caller has a count, then reads again up to the line picked.
 */
#include "msgbase/random_line.h"

#include "foundation/line_reader.h"
#include "foundation/text_utils.h"

namespace {

constexpr size_t kLineLimit = 80;

}  // namespace

std::string randomLine(const std::string& file, int& cachedCount, std::mt19937& random) {
    std::string line;
    if (cachedCount <= 0) {
        LineReader counter(file, kLineLimit);
        int lines = 0;
        while (counter.next(line)) ++lines;
        cachedCount = lines;
    }
    if (cachedCount <= 0) return {};
    int n = int(random() % unsigned(cachedCount));
    int wanted = n == 0 ? cachedCount : n;
    LineReader reader(file, kLineLimit);
    std::string last;
    for (int i = 1; reader.next(line); ++i) {
        // If the file has shrunk since it was counted, the loop runs out early and its present
        // last line is returned.
        last = line;
        if (i == wanted) break;
    }
    trimRight(last);
    return last;
}
