#pragma once
// What a search looks for and how it runs: criteria (a text and the fields and
// rules it applies with), sets of criteria that must all hold, and the options
// of a run. The list of sets and the options live for the program run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum SearchFlag : uint8_t {
    SearchBody = 0x01,      // body lines that are not kludge lines
    SearchKludges = 0x02,   // kludge lines (first character ^A)
    SearchSender = 0x04,
    SearchRecipient = 0x08,
    SearchSubject = 0x10,
    SearchWholeWord = 0x20,
    SearchCase = 0x40,      // with regard to case
    SearchNegate = 0x80,    // holds when the text is not found
};
constexpr uint8_t kSearchFieldFlags = SearchBody | SearchKludges | SearchSender | SearchRecipient | SearchSubject;
constexpr uint8_t kSearchTextFlags = SearchBody | SearchKludges;

struct SearchCriterion {
    static constexpr size_t kTextLimit = 67;
    std::string text;
    uint8_t flags = 0;
};

// All criteria must hold.
using SearchSet = std::vector<SearchCriterion>;

enum SearchScope : int { ScopeCurrentArea = 0, ScopeAllAreas = 1, ScopeTaggedAreas = 2 };
enum SearchStart : int { StartFromCurrent = 0, StartFromEnd = 1 };
enum SearchDirection : int { SearchForward = 0, SearchBackward = 1 };
enum SearchAction : int { ActionShow = 0, ActionTag = 2, ActionDelete = 3, ActionCopy = 4, ActionMove = 5 };
enum SearchMatchKind : int { MatchWildcard = 1, MatchSubstring = 2 };

struct SearchOptions {
    int scope = ScopeCurrentArea;
    int start = StartFromCurrent;
    int direction = SearchForward;
    int action = ActionShow;
    int matchKind = MatchSubstring;
    int targetArea = -1;  // area index for copy and move
};

// Where a run stands: its counters, the areas it goes through and the
// message it examines next.
struct SearchProgress {
    long scanned = 0;
    long found = 0;
    std::vector<size_t> areas;  // area indices to search
    size_t position = 0;        // index into areas
    bool readText = false;      // some criterion looks at body or kludge lines
    bool entered = false;       // the range of areas[position] has been set up
    int next = 0;               // relative number examined next
    int end = 0;                // forward: the highest number of the range
    bool forward = true;        // the direction the range was set up for
    int32_t lastUid = 0;        // the highest (lowest, backward) message of the range
};

struct SearchState {
    std::vector<SearchSet> sets;
    SearchOptions options;
    SearchProgress progress;
};

// The flag display of a criterion, "(BK--- ---)" for body and kludges.
std::string searchFlagDisplay(uint8_t flags);
// Whether any criterion of the sets reads body or kludge lines.
bool searchNeedsText(const std::vector<SearchSet>& sets);
