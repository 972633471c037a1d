/*
 * Connects the importers to the configuration reader. An import call wraps the reader in a context
 * that lives only for that call, and the chosen importer works through it: it looks up and stores
 * areas, maps paths, matches addresses and reports errors. The context keeps no data of its own,
 * so what an importer stores is in the reader's configuration at once and stays there even if the
 * import stops halfway.
 */
#include "tosser/config_importer.h"

#include "config/configuration.h"
#include "config/reporter.h"
#include "msgbase/control_lines.h"
#include "msgbase/open_area_base.h"
#include "tosser/area_file.h"

namespace {

// The configuration as the importers see it.
class ConfigImportContext : public ImportContext {
public:
    explicit ConfigImportContext(ConfigReader& reader) : reader_(reader), config_(reader.configuration()) {}

    AreaDef* findArea(const std::string& tag) override { return config_.areas.findArea(tag); }
    void report(int textNumber, const std::vector<std::string>& args) override {
        std::vector<TextArg> list(args.begin(), args.end());
        reader_.reporter().reportArgs(textNumber, list);
    }
    void reportBadLine(const std::string& file, const std::string& text, unsigned line) override {
        reader_.reporter().report(MsgBadLine, file, text, line);
    }
    // The first non-empty offer wins, separately for addresses and name: a source that knew only
    // addresses leaves the name open for a later one.
    void offerIdentity(const std::vector<FtnAddress>& addresses, const std::string& userName) override {
        Settings& s = config_.settings;
        if (s.importedAddresses.empty()) s.importedAddresses = addresses;
        if (s.importedUserName.empty()) s.importedUserName = userName;
    }
    std::string mapPath(const std::string& path) const override {
        return applyPathMaps(path, config_.settings.pathMaps);
    }
    std::string hudsonPath() const override { return config_.settings.hudsonPath.value_or(""); }
    std::optional<FtnAddress> firstAka() const override {
        if (config_.settings.addresses.empty()) return std::nullopt;
        return config_.settings.addresses.front();
    }
    FtnAddress matchAka(const FtnAddress& destination, const FtnAddress& fallback) const override {
        // The leading :: on the call below is needed: without it the name would find this member,
        // not the free function that fills result.
        FtnAddress result;
        ::matchAka(config_.settings, result, destination, fallback);
        return result;
    }
    void countSeparatorEntry() override {}  // the area table counts the separators it is given

protected:
    void storeArea(AreaDef area) override { config_.addArea(std::move(area), reader_.reporter()); }

private:
    ConfigReader& reader_;
    Configuration& config_;
};

}  // namespace

void TosserAreaImporter::importAreas(int type, const std::string& path, ConfigReader& reader) {
    ConfigImportContext context(reader);
    // The enum has int as its fixed underlying type, so the cast is defined for every int; it does
    // not check that the number is a listed type.
    importAreaFile(AreaFileType(type), path, context);
}
