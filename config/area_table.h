#pragma once
// The process-wide area table: every message area plus the separator lines of
// the area list, with the rules applied when an entry is added, the sort
// orders and the numbering.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/area_def.h"

class Reporter;
struct Settings;

// Group key used for ordering: a numeric group n has n + 255, a character group its code.
int groupKey(const AreaDef& area);

// Kind and format words of AREADEF lines and of the area file.
int kindFromWord(std::string_view word);    // 0 when unknown
int formatFromWord(std::string_view word);  // 0 when unknown
const char* kindWord(int kind);             // "" when none
const char* formatWord(int format);         // "" when none

class AreaTable {
public:
    enum class AddResult { Added, Excluded, Duplicate };

    std::vector<AreaDef>& entries() { return areas_; }
    const std::vector<AreaDef>& entries() const { return areas_; }
    size_t size() const { return areas_.size(); }
    AreaDef& operator[](size_t i) { return areas_[i]; }
    const AreaDef& operator[](size_t i) const { return areas_[i]; }

    // Separators go in at once. An area whose tag matches an exclusion pattern
    // is dropped silently, a second area with the same tag (without case) is
    // dropped with TextAreaDefinedTwice; echomail, netmail and local areas get
    // their kind's default attributes, an empty description becomes the tag.
    AddResult addArea(AreaDef entry, const Settings& settings, Reporter& reporter);

    // Index of the first non-separator area with this tag (without case), -1 when none.
    int findByTag(std::string_view tag) const;
    AreaDef* findArea(std::string_view tag);
    bool hasAreas() const { return !byTag_.empty(); }
    int separatorCount() const { return separators_; }

    void addExclusion(std::string pattern) { exclusions_.push_back(std::move(pattern)); }
    const std::vector<std::string>& exclusions() const { return exclusions_; }

    // AREAGROUPORDER: "#" and digits give a numeric key (number + 255), any
    // other character (blanks included) its own code.
    void setGroupOrder(std::string_view text);
    const std::vector<int>& groupOrder() const { return groupOrder_; }

    // Orders the table by AREALISTSORT (its low four bits); for orders other
    // than 1, 2 and 6 every separator is removed, with TextSeparatorsRemoved.
    void sortAreas(int sortValue, Reporter& reporter);
    // Numbers the areas 1, 2, ... in table order and gives Hudson areas
    // without a path the Hudson directory.
    void numberAreas(const std::string& hudsonPath);

    // Call after changing tags or the order of entries() directly.
    void rebuildIndex();

private:
    std::vector<AreaDef> areas_;
    std::unordered_map<std::string, size_t> byTag_;  // upper-case tag -> first area
    std::vector<std::string> exclusions_;
    std::vector<int> groupOrder_;
    int separators_ = 0;
};
