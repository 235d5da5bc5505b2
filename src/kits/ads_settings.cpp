/*
 * Turns a JSON file into the advert network's settings, starting from the defaults and overwriting
 * only what the file names. Each setting's value is checked before it is stored, and the first bad
 * one ends the load with an exception, so the caller does not receive a half-read result.
 */
#include "kits/ads_settings.h"

#include <stdexcept>

#include "platform/json_file.h"

namespace tg {

AdNetworkConfig load_ad_network_config(const std::filesystem::path& file) {
    using nlohmann::json;
    // Always throws, and the code after each check relies on that, for example when it
    // dereferences a parsed format. A wrong fill value gives a message such as: ads.json:
    // "fill.banner": expected true or false.
    auto fail = [&file](const std::string& key, const std::string& what) {
        throw std::runtime_error(file.string() + (key.empty() ? "" : ": \"" + key + "\"") + ": " + what);
    };
    json j = read_json_file(file);
    if (!j.is_object()) fail("", "expected an object of settings");

    AdNetworkConfig c;
    auto seconds = [&](const std::string& key, const json& v) {
        // Zero is allowed. A negative number is quoted in the message, while a value of another
        // type is described by its kind.
        if (!v.is_number() || v.get<double>() < 0.0)
            fail(key, "expected seconds, 0 or more, got " + (v.is_number() ? v.dump() : json_kind(v)));
        return v.get<double>();
    };
    // A per-format table: an object whose keys are format names.
    auto per_format = [&](const std::string& key, const json& v, bool full_screen_only, auto&& read) {
        if (!v.is_object()) fail(key, "expected an object keyed by advert format");
        for (auto& [name, value] : v.items()) {
            auto f = parse_ad_format(name);
            // Tables for full-screen formats also refuse the banner key, which is a valid name
            // elsewhere.
            if (!f || (full_screen_only && *f == AdFormat::Banner))
                fail(key + "." + name,
                     full_screen_only ? "unknown format (interstitial, rewarded, rewarded-interstitial, app-open)"
                                      : "unknown format (banner, interstitial, rewarded, rewarded-interstitial, "
                                        "app-open)");
            // The format's enum value is the index into the settings arrays. Formats the table
            // leaves out keep their defaults.
            read(key + "." + name, static_cast<int>(*f), value);
        }
    };
    for (auto& [key, v] : j.items()) {
        if (key == "testUnits") {
            per_format(key, v, false, [&](const std::string& k, int i, const json& x) {
                if (!x.is_string() || x.get<std::string>().empty()) fail(k, "expected a non-empty unit text");
                c.test_units[i] = x.get<std::string>();
            });
        } else if (key == "fill") {
            per_format(key, v, false, [&](const std::string& k, int i, const json& x) {
                if (!x.is_boolean()) fail(k, "expected true or false");
                c.fill[i] = x.get<bool>();
            });
        } else if (key == "advertSeconds") {
            per_format(key, v, true,
                       [&](const std::string& k, int i, const json& x) { c.advert_seconds[i] = seconds(k, x); });
        } else if (key == "loadDelaySeconds") {
            c.load_delay = seconds(key, v);
        } else if (key == "consentRequired" || key == "consentUpdateFails") {
            if (!v.is_boolean()) fail(key, "expected true or false");
            (key == "consentRequired" ? c.consent_required : c.consent_update_fails) = v.get<bool>();
        } else if (key != "comment") {
            // Misspelt keys are reported instead of ignored. Only a top-level "comment" is
            // skipped; inside a format table it counts as an unknown format.
            fail(key, "unknown setting (testUnits, fill, loadDelaySeconds, advertSeconds, consentRequired, "
                      "consentUpdateFails)");
        }
    }
    return c;
}

}  // namespace tg
