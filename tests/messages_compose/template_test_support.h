/*
 * Shared setup for the template tests. TemplateWorld owns the settings, area, reporter and random
 * generator of a build, and its build method passes them on to buildFromTemplate as one
 * environment. filledVars supplies the values that the expected texts are written against, so
 * changing one changes results in several tests. editLines and bodyText convert between plain
 * strings and edit lines.
 */
#pragma once
// What the template tests share: a filled variables record, an environment
// with its own settings, reporter and random generator, and the body as text.

#include <random>
#include <span>
#include <string>
#include <vector>

#include "config/reporter.h"
#include "config/settings.h"
#include "messages/compose/template_build.h"
#include "messages/compose/template_vars.h"

namespace template_test {

class RecordingReporter : public Reporter {
public:
    // Keeps the text number and drops the arguments: tests check which message was reported and
    // how often, not its wording.
    void reportArgs(int textNumber, std::span<const TextArg>) override { numbers.push_back(textNumber); }
    std::vector<int> numbers;
};

inline TemplateVars filledVars() {
    TemplateVars v;
    v.fromName = "Michael Meier";
    v.fromAddress = "2:5020/1.3@fidonet";
    v.toName = "Sabine Huber";
    v.toAddress = "2:240/5@fidonet";
    // The value contains a token on purpose: if inserted values were scanned again, "@cname" would
    // turn into a name.
    v.subject = "Re: about @cname";
    v.currentTime = "17:45:00";
    v.currentDate = "20 Dez 26";
    v.areaDescription = "German sysops";
    v.areaTag = "SYSOP.GER";
    v.answeredFrom = "Sabine Huber";
    v.answeredFromAddress = "2:240/5@fidonet";
    v.answeredTo = "All";
    v.answeredSubject = "about the template";
    v.answeredTime = "12:34:56";
    v.answeredDate = "03 Mai 26";
    v.answeredAreaDescription = "German sysops";
    v.answeredAreaTag = "SYSOP.GER";
    v.origin = "Somewhere BBS";
    v.tagline = "... Tagline text";
    v.tearline = "Lectern/2 1.50.beta6+";
    return v;
}

inline EditLines editLines(const std::vector<std::string>& texts) {
    EditLines lines;
    for (const std::string& text : texts) lines.push_back(makeEditLine(text));
    return lines;
}

inline std::string bodyText(const EditLines& lines) {
    std::string text;
    // Nothing is put between the lines, so each newline in the result comes from a line's own text
    // and a soft wrap leaves no trace.
    for (const EditLine& line : lines) text += line.text;
    return text;
}

struct TemplateWorld {
    Settings settings = Settings::defaults("/tmp", 80);
    AreaSettings area;
    RecordingReporter reporter;
    // A fixed seed lets a failing run be repeated with the same draws.
    std::mt19937 random{7};

    TemplateWorld() { area.templateFile = "/nonexistent/lectrn.tpl"; }

    // Reports add up in the reporter over several builds of one world, so tests that compare the
    // list use a new world for each build.
    TemplateBody build(uint32_t kinds, uint32_t areaType, const TemplateVars& vars, EditLines quoted = {},
                       EditLines forwarded = {}) {
        return buildFromTemplate(kinds, areaType, vars, std::move(quoted), std::move(forwarded),
                                 TemplateEnvironment{settings, area, reporter, random});
    }
};

}  // namespace template_test
