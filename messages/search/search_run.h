#pragma once
// Running a search over message bases: the areas of its scope one after the
// other, each message of the range read (headers only when no criterion looks
// at text), translated by its own CHRS line and matched; then the action on
// each hit. No screen here: the caller shows progress and errors through a
// SearchHost and moves the reader to a hit that is to be shown.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/area_def.h"
#include "config/charset/char_maps.h"
#include "config/settings.h"
#include "messages/search/search_model.h"
#include "msgbase/marked_set.h"
#include "msgbase/msg_base.h"

// What the program around a run provides.
struct SearchWorld {
    std::vector<AreaDef>& areas;
    const Settings& settings;
    const CharMaps* maps = nullptr;
    std::function<MarkedSet&(size_t areaIndex)> tagsOf;
    uint32_t* kindsWritten = nullptr;  // bits of the kinds of mail written (copies of local mail)
    std::string* highlight = nullptr;  // the reader's search text
};

// The reader's place: its area, its open base (null: none) and its message.
struct ReaderPlace {
    size_t areaIndex = 0;
    MsgBase* base = nullptr;
    int current = 0;
};

class SearchHost {
public:
    virtual ~SearchHost() = default;
    // A base that failed (to open, to be written, ...), with its area.
    virtual void baseError(const AreaDef& area, int32_t error) = 0;
    // Before each message: the area, the range searched, the message, the counts.
    virtual void progress(const AreaDef& /*area*/, int /*from*/, int /*to*/, int /*number*/,
                          const SearchProgress& /*counts*/) {}
    // After each message: true to stop (a key was pressed).
    virtual bool stopRequested() { return false; }
};

enum class SearchEnd {
    Hit,       // action show: the hit in areaIndex, message number
    Finished,  // the last area is done
    Stopped,   // stopped after a message
    Failed,    // an area or the target could not be opened or written (reported)
};

struct SearchOutcome {
    SearchEnd end = SearchEnd::Finished;
    size_t areaIndex = 0;
    int number = 0;
};

// Resets the counters, decides whether text is read and lists the areas of
// the scope (separators never), then continues from the reader's place.
SearchOutcome runSearch(SearchState& state, const SearchWorld& world, SearchHost& host, const ReaderPlace& place);

// Searches on from where the run stands. In the reader's area the search goes
// on from the reader's message; `reverse` runs against the options' direction
// (the reader's previous-message key), through the areas before this one.
SearchOutcome continueSearch(SearchState& state, const SearchWorld& world, SearchHost& host,
                             const ReaderPlace& place, bool reverse = false);

// The character set a message names in its "\x01CHRS:" or "\x01CHARSET:"
// line, "" when none.
std::string messageCharset(const TextLines& lines);
