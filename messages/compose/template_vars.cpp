/*
 * Maps an area's kind to the bit that template lines select by; unlisted kinds give 0, no bit.
 */
#include "messages/compose/template_vars.h"

#include "config/area_def.h"

uint32_t templateAreaType(int areaKind) {
    switch (areaKind) {
        case KindEcho: return AreaTypeEcho;
        case KindNet: return AreaTypeNet;
        case KindLocal: return AreaTypeLocal;
        case KindEmail: return AreaTypeEmail;
        case KindNews: return AreaTypeNews;
        default: return 0;
    }
}
