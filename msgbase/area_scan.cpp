#include "msgbase/area_scan.h"

#include "config/settings.h"
#include "foundation/text_utils.h"
#include "msgbase/base_settings.h"
#include "msgbase/hudson/hudson_scan.h"
#include "msgbase/open_area_base.h"

namespace {

struct PersonalName {
    uint32_t hash;
    uint32_t crc;
};

std::vector<PersonalName> personalNames(const std::vector<std::string>& userNames) {
    std::vector<PersonalName> names;
    for (const std::string& n : userNames) names.push_back({squishHash(n), nameCrc(n)});
    return names;
}

std::vector<std::string> userNamesOf(const Settings& settings) {
    std::vector<std::string> names;
    for (const UserName& u : settings.userNames) names.push_back(u.name);
    return names;
}

bool isPersonal(const std::vector<PersonalName>& names, int format, int32_t toHash) {
    for (const PersonalName& n : names) {
        uint32_t wanted = format == FormatJam ? n.crc : n.hash;
        if (uint32_t(toHash) == wanted) return true;
    }
    return false;
}

bool isUserName(const std::vector<std::string>& userNames, const std::string& name) {
    for (const std::string& n : userNames)
        if (equalsNoCase(n, name)) return true;
    return false;
}

}  // namespace

void setScanFlags(AreaDef& area) {
    area.state |= StateScanned;
    if (area.messageCount != 0 && area.lastRead < area.messageCount) area.state |= StateNewMail;
    else area.state &= uint8_t(~StateNewMail);
}

int32_t countPersonal(MsgBase& base, AreaDef& area, const std::vector<std::string>& userNames) {
    const std::vector<PersonalName> names = personalNames(userNames);
    area.messageCount = base.count();
    area.lastRead = base.getLastRead();
    setScanFlags(area);
    int32_t personal = 0;
    for (int rel = area.lastRead + 1; rel <= area.messageCount; ++rel) {
        if (!base.select(rel)) continue;
        if (base.read(ReadToHash)) {
            bool mine = isPersonal(names, area.format(), base.header.toHash);
            // Not every tosser writes the JAM index CRC of the lower-cased
            // recipient (Debian's crashmail does not), so a CRC that names no
            // one here is checked against the recipient in the header.
            if (!mine && area.format() == FormatJam && base.read(ReadHeader)) mine = isUserName(userNames, base.header.to);
            if (mine) ++personal;
        }
        base.closeMessage();
    }
    area.personalCount = personal;
    return personal;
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
                countPersonal(*base, area, userNames);
                base->close();
            }
        } else {
            int lastRead = 0, count = 0;
            if (base->scanCounts(&lastRead, &count) == 1) {
                area.lastRead = lastRead;
                area.messageCount = count;
                setScanFlags(area);
            }
        }
    }
}
