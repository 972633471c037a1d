/*
 * Rewrites the area's path by the configured maps, then builds the base for its storage format
 * with the user setting that format needs.
 */
#include "msgbase/open_area_base.h"

#include "foundation/text_utils.h"
#include "msgbase/fido/fido_base.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/squish/squish_base.h"

std::string applyPathMaps(const std::string& path, const std::vector<std::pair<std::string, std::string>>& maps) {
    std::string mapped = path;
    // Each map works on the result of the ones before it, so order matters: with a to b and then b
    // to c, the path "a" ends as "c".
    for (const auto& [from, to] : maps) replaceAll(mapped, from, to);
    return mapped;
}

std::unique_ptr<MsgBase> openAreaBase(const AreaDef& area, const MsgBaseConfig& config) {
    const std::string path = applyPathMaps(area.path, config.pathMaps);
    std::unique_ptr<MsgBase> base;
    switch (area.format()) {
        case FormatFido:
            base = std::make_unique<FidoBase>(path, config.fidoLastRead, config.fidoUserNo);
            break;
        case FormatHudson:
            base = std::make_unique<HudsonBase>(area.board, path, config.hudsonSysPath, config.hudsonUserNo);
            break;
        case FormatJam:
            base = std::make_unique<JamBase>(path, nameCrc(config.userName));
            break;
        case FormatSquish:
            base = std::make_unique<SquishBase>(path, config.squishUserNo);
            break;
        default:
            return nullptr;
    }
    // Only the address is kept, so the caller's area must outlive the base.
    base->area = &area;
    base->setAreaKind(area.kind());
    return base;
}
