/*
 * Shows reports on the open screen, one message at a time, or hands them to another reporter while
 * no screen is open. Between startCollecting and finishCollecting the first few are still shown at
 * once and the rest pile up, to appear together in one list at the end.
 */
#include "ui/screen_reporter.h"

#include <algorithm>

#include "ui/dialogs.h"
#include "ui/pick_list.h"
#include "ui/ptr_list.h"
#include "ui/screen.h"

namespace {

std::string shortened(std::string text) {
    // A text's own final line break would only add an empty row to the box.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t limit = ScreenReporter::kLongestReport;
    if (text.size() <= limit) return text;
    const size_t tail = limit / 3;
    // The five characters of the mark come out of the head, so the result is exactly limit long: a
    // limit of 300 would give 195 + 5 + 100.
    return text.substr(0, limit - tail - 5) + " ... " + text.substr(text.size() - tail);
}

// Rows of the list, pointing into the reporter's own copies.
class RowItems : public TPtrList {
public:
    explicit RowItems(std::vector<std::string>& rows) {
        // These pointers hold only while the strings stay unchanged, so rows must be complete
        // before this and outlive the list.
        for (std::string& row : rows) add(row.data());
    }
};

}  // namespace

void ScreenReporter::reportArgs(int textNumber, std::span<const TextArg> args) {
    ++count_;
    if (!screenIsOpen()) {
        fallback_.reportArgs(textNumber, args);
        return;
    }
    std::string text = shortened(reportText(texts_, textNumber, args));
    if (collecting_ && shownWhileCollecting_ >= kShownOneByOne) {
        collected_.push_back(std::move(text));
        return;
    }
    if (collecting_) ++shownWhileCollecting_;
    showMessage(text);
}

void ScreenReporter::startCollecting() {
    collecting_ = true;
    shownWhileCollecting_ = 0;
    collected_.clear();
}

void ScreenReporter::finishCollecting() {
    // Cleared first, so a report that arrives while the list is up is shown directly and leaves
    // collected_ alone.
    collecting_ = false;
    if (!collected_.empty() && screenIsOpen()) showCollected();
    collected_.clear();
}

void ScreenReporter::showCollected() {
    // Each report takes as many rows as it needs in the list's width; the
    // reports stay apart by their first row's mark.
    const int w = std::max(20, screenColumns() - 4);
    std::vector<std::string> rows;
    for (const std::string& report : collected_) {
        const std::string wrapped = wrapLines(report.c_str(), w - 5);
        size_t start = 0;
        bool first = true;
        for (;;) {
            const size_t end = wrapped.find('\n', start);
            rows.push_back((first ? " \xFE " : "   ") + wrapped.substr(start, end - start));
            first = false;
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    const TextArg count[] = {TextArg(long(collected_.size()))};
    const std::string title = reportText(texts_, TextMoreConfigReports, count);
    const int h = std::min(int(rows.size()) + 2, std::max(3, screenRows() - 4));
    const int x = (screenColumns() - w) / 2;
    const int y = std::max(0, (screenRows() - h - 1) / 2);
    RowItems items(rows);
    // The rectangle names its last column and row, hence the - 1: on 80 x 24 with seven rows, w is
    // 76 and h is 9, giving columns 2 to 77 and rows 7 to 15.
    TPickList list(TRect(x, y, x + w - 1, y + h - 1), title.c_str(), &items);
    list.popUp();
}
