/*
 * Completes what the configuration files left open, then puts the area table into its final state.
 * checkConfiguration comes first: it fills in default paths and imported names and addresses,
 * reports what a session can't do without, and derives the primary address. arrangeAreas then
 * works on the same Configuration, passing the Hudson path to the numbering.
 */
#include "config/configuration.h"

#include "config/area_file.h"
#include "config/last_read_store.h"
#include "config/reporter.h"

bool checkConfiguration(Configuration& config, Reporter& reporter) {
    Settings& s = config.settings;
    if (!s.hudsonPath) s.hudsonPath = std::string();
    // Needs the line above: the JAM default copies the Hudson path, which by now holds a value, if
    // only an empty one.
    if (!s.jamPath) s.jamPath = *s.hudsonPath;
    if (!s.areaListFormat) s.areaListFormat = std::string(kDefaultAreaListFormat);

    // Imported addresses only stand in for a missing list; a single ADDRESS line keeps them all
    // out.
    if (s.addresses.empty()) s.addresses = s.importedAddresses;
    if (s.userNames.empty() && !s.importedUserName.empty()) s.userNames.push_back(UserName{s.importedUserName, {}});

    bool noSession = false;
    if (!config.areas.hasAreas()) {
        reporter.report(TextNoAreas);
        noSession = true;
    }
    if (s.addresses.empty()) {
        reporter.report(TextNoAddress);
        noSession = true;
    }
    if (s.userNames.empty()) {
        reporter.report(TextNoUserName);
        noSession = true;
    }
    s.primaryAddress = FtnAddress();
    if (!s.addresses.empty()) {
        const FtnAddress& first = s.addresses.front();
        s.primaryAddress.zone = first.zone;
        s.primaryAddress.net = first.net;
        s.primaryAddress.node = first.node;
        s.primaryAddress.point = first.point;
    }
    return noSession;
}

void arrangeAreas(Configuration& config, Reporter& reporter) {
    Settings& s = config.settings;
    if (s.areaKeepLast && config.areas.size() > 0) readLastReadStore(lastReadStorePath(s), config.areas);
    config.areas.sortAreas(s.areaListSort, reporter);
    config.areas.numberAreas(s.hudsonPath ? *s.hudsonPath : std::string());
    config.groups.attach(config.areas);
}

std::string lastReadStorePath(const Settings& settings) { return settings.rorirevavaFile(kLastReadStoreName); }
std::string areaFilePath(const Settings& settings) { return settings.rorirevavaFile(kAreaFileName); }
