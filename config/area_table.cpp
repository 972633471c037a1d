/*
 * Holds the area list as one vector, with a map from upper-cased tag to position beside it, and
 * translates kind and format words to values and back. Entries come in through addArea, which
 * filters them, turns away repeated tags and sets default attributes. The keys that setGroupOrder
 * stores take effect only when sortAreas runs. Sorting moves entries, so it ends by rebuilding the
 * map. numberAreas numbers the list as it then stands, so it belongs after the sort.
 */
#include "config/area_table.h"

#include <algorithm>
#include <numeric>

#include "config/reporter.h"
#include "config/settings.h"
#include "foundation/text_utils.h"

namespace {

struct NamedValue {
    const char* name;
    int value;
};

// The first name of each value is the one written to the area file.
constexpr NamedValue kKinds[] = {{"Net", KindNet},     {"Echo", KindEcho}, {"Local", KindLocal},
                                 {"EMail", KindEmail}, {"News", KindNews}};
// Three words read as FormatFido, but only the first is written: "FTS1" comes back from formatWord
// as "Opus".
constexpr NamedValue kFormats[] = {{"Opus", FormatFido},     {"Fido", FormatFido},
                                   {"FTS1", FormatFido},     {"Squish", FormatSquish},
                                   {"Hudson", FormatHudson}, {"JAM", FormatJam}};

template <size_t N>
int lookup(const NamedValue (&table)[N], std::string_view word) {
    for (const NamedValue& e : table)
        if (equalsNoCase(word, e.name)) return e.value;
    // No kind or format has the value 0, so it can stand for an unknown word.
    return 0;
}

template <size_t N>
const char* nameOf(const NamedValue (&table)[N], int value) {
    for (const NamedValue& e : table)
        if (e.value == value) return e.name;
    // The area file writer takes an empty word as the sign to write the area as a comment line.
    return "";
}

// Three-way comparison of texts without regard to case.
int compareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so characters from 0x80 up sort after ASCII even where char is
        // signed.
        unsigned char x = uint8_t(upperAscii(a[i])), y = uint8_t(upperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal start the shorter text comes first: "NET" before "NET.UK".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Worked out once per area before sorting, so that comparisons need no lookup in the group order.
struct SortKey {
    int orderPosition;  // position in the group order, -1 when not listed
    int groupRank;      // 0 numeric groups, 1 character groups
    int groupValue;
    bool separator;
    int32_t storePosition;
};

}  // namespace

// Puts numeric and character groups on one scale: "#5" gives 260, "A" gives 65. setGroupOrder adds
// the same 255, and the two must stay in step.
int groupKey(const AreaDef& area) {
    return (area.state & StateNumericGroup) ? area.group + 255 : int(uint8_t(area.group));
}

int kindFromWord(std::string_view word) { return lookup(kKinds, word); }
int formatFromWord(std::string_view word) { return lookup(kFormats, word); }
const char* kindWord(int kind) { return nameOf(kKinds, kind); }
const char* formatWord(int format) { return nameOf(kFormats, format); }

AreaTable::AddResult AreaTable::addArea(AreaDef entry, const Settings& settings, Reporter& reporter) {
    if (entry.isSeparator()) {
        areas_.push_back(std::move(entry));
        ++separators_;
        return AddResult::Added;
    }
    // Exclusions are tested before duplicates, so an excluded area is dropped without a report
    // even if its tag is already in the table.
    for (const std::string& pattern : exclusions_)
        if (wildcardMatchNoCase(entry.tag, pattern)) return AddResult::Excluded;
    std::string key = upperCopy(entry.tag);
    if (byTag_.count(key)) {
        reporter.report(TextAreaDefinedTwice, entry.tag);
        return AddResult::Duplicate;
    }
    // For these three kinds the configured attributes replace whatever the entry carried; other
    // kinds keep their own.
    switch (entry.kind()) {
    case KindEcho: entry.attributes = int32_t(settings.attribsEcho); break;
    case KindNet: entry.attributes = int32_t(settings.attribsNet); break;
    case KindLocal: entry.attributes = int32_t(settings.attribsLocal); break;
    default: break;
    }
    if (entry.description.empty()) entry.description = entry.tag;
    entry.markedNumbers.clear();
    // The size before the append is the position the entry is about to get, so this must come
    // before push_back.
    byTag_.emplace(std::move(key), areas_.size());
    areas_.push_back(std::move(entry));
    return AddResult::Added;
}

int AreaTable::findByTag(std::string_view tag) const {
    auto it = byTag_.find(upperCopy(tag));
    return it == byTag_.end() ? -1 : int(it->second);
}

// The pointer leads into the vector: adding or sorting areas can make it invalid.
AreaDef* AreaTable::findArea(std::string_view tag) {
    int i = findByTag(tag);
    return i < 0 ? nullptr : &areas_[size_t(i)];
}

void AreaTable::setGroupOrder(std::string_view text) {
    groupOrder_.clear();
    for (size_t i = 0; i < text.size();) {
        // "#12AB" gives the keys 267, 65 and 66. A "#" with no digit after it counts as a plain
        // character.
        if (text[i] == '#' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            long n = 0;
            ++i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Further digits are still consumed but no longer added, which keeps n from
                // overflowing.
                if (n < 1000000) n = n * 10 + (text[i] - '0');
                ++i;
            }
            groupOrder_.push_back(int(int16_t(n)) + 255);
        } else {
            groupOrder_.push_back(int(uint8_t(text[i])));
            ++i;
        }
    }
}

void AreaTable::sortAreas(int sortValue, Reporter& reporter) {
    const int order = sortValue & 0x0F;
    // Orders 1, 2 and 6 keep separators. Any other value, 0 included, removes them all with a
    // single report.
    if (order != 1 && order != 2 && order != 6) {
        bool any = std::any_of(areas_.begin(), areas_.end(), [](const AreaDef& a) { return a.isSeparator(); });
        if (any) {
            reporter.report(TextSeparatorsRemoved);
            std::erase_if(areas_, [](const AreaDef& a) { return a.isSeparator(); });
            separators_ = 0;
        }
    }
    // Other values leave the entries in their present order.
    if (order >= 1 && order <= 5) {
        // The last occurrence of a key in the group order counts.
        std::unordered_map<int, int> position;
        // For the order "ABA" this leaves B at 1 and A at 2, so B's areas come first.
        for (size_t i = 0; i < groupOrder_.size(); ++i) position[groupOrder_[i]] = int(i);

        std::vector<SortKey> keys(areas_.size());
        for (size_t i = 0; i < areas_.size(); ++i) {
            const AreaDef& a = areas_[i];
            auto it = position.find(groupKey(a));
            bool numeric = (a.state & StateNumericGroup) != 0;
            keys[i] = {it == position.end() ? -1 : it->second, numeric ? 0 : 1,
                       numeric ? int(a.group) : int(uint8_t(a.group)), a.isSeparator(), a.storePosition};
        }
        const bool haveOrder = !groupOrder_.empty();
        auto groupCompare = [&](const SortKey& x, const SortKey& y) -> int {
            // Listed groups go before unlisted ones; two unlisted groups fall through to the rule
            // below, numeric before character.
            if (haveOrder && (x.orderPosition >= 0 || y.orderPosition >= 0)) {
                if (x.orderPosition < 0) return 1;
                if (y.orderPosition < 0) return -1;
                return x.orderPosition == y.orderPosition ? 0 : (x.orderPosition < y.orderPosition ? -1 : 1);
            }
            if (x.groupRank != y.groupRank) return x.groupRank < y.groupRank ? -1 : 1;
            if (x.groupValue != y.groupValue) return x.groupValue < y.groupValue ? -1 : 1;
            return 0;
        };

        std::vector<size_t> index(areas_.size());
        std::iota(index.begin(), index.end(), size_t(0));
        auto less = [&](size_t i, size_t j) {
            const AreaDef& a = areas_[i];
            const AreaDef& b = areas_[j];
            int c = 0;
            switch (order) {
            case 1:
                c = groupCompare(keys[i], keys[j]);
                if (!c) c = compareNoCase(a.tag, b.tag);
                if (!c) c = compareNoCase(a.description, b.description);
                break;
            case 2:
                c = groupCompare(keys[i], keys[j]);
                // Puts a separator at the head of its group, whatever its description.
                if (!c && keys[i].separator != keys[j].separator) c = keys[i].separator ? -1 : 1;
                if (!c) c = compareNoCase(a.description, b.description);
                if (!c) c = compareNoCase(a.tag, b.tag);
                break;
            case 3:
                c = compareNoCase(a.tag, b.tag);
                if (!c) c = compareNoCase(a.description, b.description);
                break;
            case 4:
                c = compareNoCase(a.description, b.description);
                if (!c) c = compareNoCase(a.tag, b.tag);
                break;
            case 5:
                c = keys[i].storePosition == keys[j].storePosition
                        ? 0
                        : (keys[i].storePosition < keys[j].storePosition ? -1 : 1);
                break;
            }
            return c < 0;
        };
        // Only indexes move here, since the comparison reads areas_ and keys by original position.
        // The sort is not stable: areas equal in every compared field may end up in either order.
        std::sort(index.begin(), index.end(), less);

        std::vector<AreaDef> sorted;
        sorted.reserve(areas_.size());
        for (size_t i : index) sorted.push_back(std::move(areas_[i]));
        areas_ = std::move(sorted);
    }
    // Needed even when nothing was sorted, because removing separators shifts positions too.
    rebuildIndex();
}

void AreaTable::numberAreas(const std::string& hudsonPath) {
    int16_t number = 0;
    for (AreaDef& a : areas_) {
        if (a.isSeparator()) {
            a.number = 0;
            continue;
        }
        a.number = ++number;
        // Only an empty path is filled in; a Hudson area with its own directory keeps it.
        if (a.format() == FormatHudson && a.path.empty()) a.path = hudsonPath;
    }
}

void AreaTable::rebuildIndex() {
    byTag_.clear();
    separators_ = 0;
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (areas_[i].isSeparator()) {
            ++separators_;
            continue;
        }
        // Separators stay out of the map, so findByTag cannot return one.
        byTag_.emplace(upperCopy(areas_[i].tag), i);
    }
}
