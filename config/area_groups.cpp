#include "config/area_groups.h"

#include <algorithm>
#include <unordered_map>

#include "config/area_table.h"
#include "foundation/text_utils.h"

AreaSettings& GroupTable::open(const AreaSettings& defaults) {
    close();
    records_.push_back(defaults.copyForGroup());
    open_ = AreaGroup{&records_.back(), {}};
    return records_.back();
}

void GroupTable::addMember(std::string pattern) {
    if (open_) open_->members.push_back(std::move(pattern));
}

bool GroupTable::close() {
    if (!open_) return false;
    stored_.push_back(std::move(*open_));
    open_.reset();
    return true;
}

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Indexes of the areas so that a member pattern finds its areas without
// looking at every area: by numeric group, by group letter, and by tag in
// sorted order (a pattern with a literal start only looks at tags with that start).
class AreaIndex {
public:
    explicit AreaIndex(const AreaTable& areas) : areas_(areas) {
        for (size_t i = 0; i < areas.size(); ++i) {
            const AreaDef& a = areas[i];
            if (a.isSeparator()) continue;
            byNumber_[a.group].push_back(i);
            if (a.group >= 0 && a.group <= 255) byLetter_[uint8_t(upperAscii(char(a.group)))].push_back(i);
            tags_.push_back({upperCopy(a.tag), i});
        }
        std::sort(tags_.begin(), tags_.end());
    }

    // Every area the pattern matches, in table order.
    std::vector<size_t> matches(const std::string& pattern) const {
        std::vector<size_t> hits;
        if (pattern.size() >= 2 && pattern[0] == '#' && pattern.find_first_not_of("0123456789", 1) == std::string::npos) {
            // "#" and a number: the numeric group value, whatever the area's flag says.
            auto it = byNumber_.find(int16_t(parseLong(std::string_view(pattern).substr(1))));
            if (it != byNumber_.end()) hits = it->second;
        } else if (pattern.size() == 1 && isLetter(pattern[0])) {
            auto it = byLetter_.find(uint8_t(upperAscii(pattern[0])));
            if (it != byLetter_.end()) hits = it->second;
        }
        // Tags matched by the pattern as a wildcard.
        size_t literal = pattern.find_first_of("*?[");
        std::string prefix = upperCopy(std::string_view(pattern).substr(0, literal));
        auto first = std::lower_bound(tags_.begin(), tags_.end(), std::make_pair(prefix, size_t(0)));
        for (auto it = first; it != tags_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
            if (literal == std::string::npos) {
                if (it->first.size() != prefix.size()) break;
                hits.push_back(it->second);
            } else if (wildcardMatchNoCase(areas_[it->second].tag, pattern)) {
                hits.push_back(it->second);
            }
        }
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        return hits;
    }

private:
    const AreaTable& areas_;
    std::unordered_map<int16_t, std::vector<size_t>> byNumber_;
    std::unordered_map<uint8_t, std::vector<size_t>> byLetter_;
    std::vector<std::pair<std::string, size_t>> tags_;
};

}  // namespace

void GroupTable::attach(AreaTable& areas) {
    if (!stored_.empty()) {
        AreaIndex index(areas);
        for (const AreaGroup& group : stored_) {
            for (const std::string& pattern : group.members) {
                for (size_t i : index.matches(pattern)) {
                    AreaDef& a = areas[i];
                    a.settings = group.settings;
                    if (group.settings->attributes != -1) a.attributes = group.settings->attributes;
                }
            }
        }
    }
    stored_.clear();
    stored_.shrink_to_fit();
}
