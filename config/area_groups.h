#pragma once
// Groups of areas: GROUP ... ENDGROUP gives a set of areas (chosen by member
// patterns) a settings record of its own. The records live as long as the
// program, since areas point at them; the table of (record, patterns) pairs
// is only needed until the groups have been attached to the areas.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "config/area_settings.h"

class AreaTable;

struct AreaGroup {
    AreaSettings* settings = nullptr;
    std::vector<std::string> members;
};

class GroupTable {
public:
    GroupTable() = default;
    GroupTable(const GroupTable&) = delete;
    GroupTable& operator=(const GroupTable&) = delete;

    // GROUP: ends an open group first, then starts a new one from a copy of defaults.
    AreaSettings& open(const AreaSettings& defaults);
    bool isOpen() const { return open_.has_value(); }
    // MEMBER (and GROUP's own patterns); ignored without an open group.
    void addMember(std::string pattern);
    // ENDGROUP: stores the open group; false when none is open.
    bool close();
    // A group still open at the end of the configuration is never stored.
    void dropOpen() { open_.reset(); }

    // The record that "set" keywords fill: the open group's, else defaults.
    AreaSettings& current(AreaSettings& defaults) { return open_ ? *open_->settings : defaults; }

    const std::vector<AreaGroup>& stored() const { return stored_; }
    // Gives every matching area its group's record and, when the group's
    // ATTRIBUTES is set, those attributes; later groups win. Then releases the
    // pattern table (the records stay).
    void attach(AreaTable& areas);

    size_t recordCount() const { return records_.size(); }

private:
    std::deque<AreaSettings> records_;  // stable addresses
    std::vector<AreaGroup> stored_;
    std::optional<AreaGroup> open_;
};
