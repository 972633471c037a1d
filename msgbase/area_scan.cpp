#include "msgbase/area_scan.h"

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

bool isPersonal(const std::vector<PersonalName>& names, int format, int32_t toHash) {
    for (const PersonalName& n : names) {
        uint32_t wanted = format == FormatJam ? n.crc : n.hash;
        if (uint32_t(toHash) == wanted) return true;
    }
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
        if (base.read(ReadToHash) && isPersonal(names, area.format(), base.header.toHash)) ++personal;
        base.closeMessage();
    }
    area.personalCount = personal;
    return personal;
}

void scanAreas(int mode, std::vector<AreaDef>& table, const std::vector<size_t>& indices, const ScanContext& context) {
    const bool personal = (mode & ScanPersonal) != 0;
    HudsonBoardCounts hudson;
    if (!personal && context.hudsonFastScan) {
        for (size_t i : indices) {
            if (i < table.size() && table[i].format() == FormatHudson && !table[i].isSeparator()) {
                context.hudsonFastScan(table[i], hudson);  // once, for the first Hudson area's base
                break;
            }
        }
    }
    for (size_t n = 0; n < indices.size(); ++n) {
        if (indices[n] >= table.size()) continue;
        AreaDef& area = table[indices[n]];
        if (area.isSeparator()) continue;
        if (context.stopRequested && context.stopRequested()) break;
        if (context.progress) context.progress(area, n, indices.size());
        if (!personal && area.format() == FormatHudson) {
            if (area.board >= 1 && area.board <= kHudsonBoards) {
                area.lastRead = hudson.read[size_t(area.board - 1)];
                area.messageCount = hudson.messages[size_t(area.board - 1)];
                setScanFlags(area);
            }
            continue;
        }
        std::unique_ptr<MsgBase> base = context.openBase ? context.openBase(area) : nullptr;
        if (!base) continue;
        if (personal) {
            if (base->open() == 1) {
                countPersonal(*base, area, context.userNames);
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
