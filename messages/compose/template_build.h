#pragma once
// The starting text of a message, built from the area's template file (or
// the built-in template when that cannot be read): lines chosen by the kinds
// of the composition and the area type, tokens replaced, the quoted or
// forwarded text linked in where the template says.

#include <cstdint>
#include <optional>
#include <random>

#include "config/area_settings.h"
#include "config/reporter.h"
#include "config/settings.h"
#include "messages/compose/template_vars.h"
#include "messages/text/edit_line.h"

struct TemplateEnvironment {
    const Settings& settings;          // MAPPATH, CODEPAGE
    const AreaSettings& areaSettings;  // TEMPLATE, EDITQUOTEMARGIN
    Reporter& reporter;                // TextTemplateUnreadable when the template cannot be read
    std::mt19937& random;              // "@random" lines
};

struct TemplateBody {
    EditLines lines;
    std::optional<size_t> cursorLine;  // index of the "@position" line, if any
};

// kinds: ComposeKind bits; areaType: one TemplateAreaType. The lines of
// `quoted` and `forwarded` move into the body at the first "@quote" and
// "@message" line; a list the template does not use goes away with the call.
TemplateBody buildFromTemplate(uint32_t kinds, uint32_t areaType, const TemplateVars& vars, EditLines quoted,
                               EditLines forwarded, const TemplateEnvironment& environment);
