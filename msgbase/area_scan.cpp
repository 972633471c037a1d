#include "msgbase/area_scan.h"

#include <algorithm>

#include "config/settings.h"
#include "foundation/text_utils.h"
#include "msgbase/base_settings.h"
#include "msgbase/hudson/hudson_scan.h"
#include "msgbase/open_area_base.h"

namespace {

// The to-name hashes of the user's names as ReadToHash gives them: the name
// CRC for JAM, the Squish hash for the other formats.
std::vector<uint32_t> personalHashes(const std::vector<std::string>& userNames, int format) {
    std::vector<uint32_t> hashes;
    for (const std::string& n : userNames) hashes.push_back(format == FormatJam ? nameCrc(n) : squishHash(n));
    return hashes;
}

std::vector<std::string> userNamesOf(const Settings& settings) {
    std::vector<std::string> names;
    for (const UserName& u : settings.userNames) names.push_back(u.name);
    return names;
}

bool isUserName(const std::vector<std::string>& userNames, const std::string& name) {
    for (const std::string& n : userNames)
        if (equalsNoCase(n, name)) return true;
    return false;
}

// Not every tosser writes the JAM index CRC of the lower-cased recipient
// (Debian's crashmail does not), so a new message whose CRC names no user is
// checked against the recipient in its header. A CRC that turns out to be the
// one of its own recipient's name speaks for every other message with that
// CRC (the same name, not the user's), so those need no header read; a CRC
// of a tosser's own making says nothing, and each message with it is read.
int32_t countJamPersonal(MsgBase& base, int first, const std::vector<std::string>& userNames) {
    const std::vector<uint32_t> crcs = personalHashes(userNames, FormatJam);
    std::vector<uint32_t> namesOfOthers;
    int32_t personal = 0;
    for (int rel = first;;) {
        MsgBase::HashOf stop;
        personal += base.countToHashes(rel, crcs, namesOfOthers, &stop);
        if (stop.rel == 0) break;
        if (base.select(stop.rel) && base.read(ReadHeader)) {
            if (isUserName(userNames, base.header.to)) ++personal;
            else if (nameCrc(base.header.to) == stop.hash) namesOfOthers.push_back(stop.hash);
        }
        base.closeMessage();
        rel = stop.rel + 1;
    }
    return personal;
}

}  // namespace

void setMissingFlag(AreaDef& area, const MsgBase& base) {
    if (base.missing) area.state |= StateMissing;
    else area.state &= uint8_t(~StateMissing);
}

void setScanFlags(AreaDef& area) {
    area.state |= StateScanned;
    if (area.messageCount != 0 && area.lastRead < area.messageCount) area.state |= StateNewMail;
    else area.state &= uint8_t(~StateNewMail);
}

int32_t countPersonal(MsgBase& base, AreaDef& area, const std::vector<std::string>& userNames) {
    area.messageCount = base.count();
    area.lastRead = base.getLastRead();
    setScanFlags(area);
    if (area.lastRead >= area.messageCount) area.personalCount = 0;
    else if (area.format() == FormatJam)
        area.personalCount = countJamPersonal(base, area.lastRead + 1, userNames);
    else area.personalCount = base.countToHashes(area.lastRead + 1, personalHashes(userNames, area.format()));
    return area.personalCount;
}

void scanAreas(int mode, std::vector<AreaDef>& table, const std::vector<size_t>& indices, const ScanContext& context) {
    if (!context.settings) return;
    const Settings& settings = *context.settings;
    const bool personal = (mode & ScanPersonal) != 0;
    const std::vector<std::string> userNames = userNamesOf(settings);
    // The Hudson fast scan is done once per base directory, when the first area of
    // that base comes up; every board of the base then takes its counts from it.
    // Areas of another Hudson directory must not take this base's counts.
    std::vector<std::pair<std::string, HudsonScanTable>> hudsonBases;
    auto hudsonTableFor = [&](const AreaDef& area) -> const HudsonScanTable& {
        MsgBaseConfig config = msgBaseConfigFor(area, settings);
        std::string directory = applyPathMaps(area.path, config.pathMaps);
        for (const auto& [path, scanned] : hudsonBases)
            if (path == directory) return scanned;
        HudsonScanTable scanned = hudsonFastScan(directory, config.hudsonSysPath, config.hudsonUserNo);
        hudsonBases.emplace_back(std::move(directory), scanned);
        return hudsonBases.back().second;
    };
    for (size_t n = 0; n < indices.size(); ++n) {
        if (indices[n] >= table.size()) continue;
        AreaDef& area = table[indices[n]];
        if (area.isSeparator()) continue;
        if (context.stopRequested && context.stopRequested()) break;
        if (context.progress) context.progress(area, n, indices.size());
        if (!personal && area.format() == FormatHudson) {
            const HudsonScanTable& hudson = hudsonTableFor(area);
            if (hudson.indexRead && HudsonScanTable::inRange(area.board)) {
                area.lastRead = hudson.readOf(area.board);
                area.messageCount = hudson.messagesOf(area.board);
                setScanFlags(area);
            }
            continue;
        }
        std::unique_ptr<MsgBase> base = openAreaBase(area, msgBaseConfigFor(area, settings));
        if (!base) continue;
        if (personal) {
            if (base->open() == 1) {
                setMissingFlag(area, *base);
                countPersonal(*base, area, userNames);
                base->close();
            }
        } else {
            int lastRead = 0, count = 0;
            if (base->scanCounts(&lastRead, &count) == 1) {
                area.lastRead = lastRead;
                area.messageCount = count;
                setScanFlags(area);
                setMissingFlag(area, *base);
            }
        }
    }
}
