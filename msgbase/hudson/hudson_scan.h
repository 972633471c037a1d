#pragma once
// Whole-base queries that need no open board. The fast path of the area scan for Hudson areas: one pass over msgidx.bbs and
// one record of lastread.bbs give the counts of all 200 boards at once, instead
// of opening the base once per board.

#include <array>
#include <cstdint>
#include <string>

#include "msgbase/hudson/hudson_format.h"

struct HudsonScanTable {
    // Per board, board 1 first: live messages, and those among them whose number
    // is at most the user's last-read number of the board.
    std::array<int32_t, hudson::kBoards> messages{};
    std::array<int32_t, hudson::kBoards> read{};
    bool indexRead = false;     // msgidx.bbs was found and read
    bool lastReadRead = false;  // the user's lastread.bbs record was found

    int32_t messagesOf(int board) const { return inRange(board) ? messages[size_t(board - 1)] : 0; }
    int32_t readOf(int board) const { return inRange(board) ? read[size_t(board - 1)] : 0; }
    static bool inRange(int board) { return board >= 1 && board <= hudson::kBoards; }
};

// baseDirectory holds msgidx.bbs, lastReadDirectory lastread.bbs (empty: the base
// directory), user is the record in lastread.bbs. A missing msgidx.bbs leaves the
// table at zero; a missing lastread.bbs or user record leaves only the read
// counts at zero, so the area list still shows how many messages there are.
HudsonScanTable hudsonFastScan(const std::string& baseDirectory, const std::string& lastReadDirectory,
                               int32_t user);

// Length in bytes of msgtxt.bbs in baseDirectory (any spelling), for the size
// warning at start-up: the text file cannot grow past 65 536 blocks. -1 when
// there is no such file.
long long hudsonTextFileSize(const std::string& baseDirectory);
