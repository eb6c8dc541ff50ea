#include "plugins/device/ReverseGeocoder.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

// A reply larger than this is no address.
constexpr uint64_t kMaxReply = 256 * 1024;

// The first of the keys that the address object holds as a non-empty text. A text with a
// NUL character (written "\u0000" in the reply) names no place and counts as missing.
std::string firstOf(const nlohmann::json& address, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = address.find(key);
        if (it != address.end() && it->is_string()) {
            const std::string& text = it->get_ref<const std::string&>();
            if (!text.empty() && isValidUtf8(text)) {
                return text;
            }
        }
    }
    return {};
}

}  // namespace

std::string PostalAddress::text() const {
    return country + " " + region + " " + locality + " " + subLocality + " " + thoroughfare +
           houseNumber;
}

std::optional<PostalAddress> readNominatimReply(std::string_view body) {
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object() || reply.contains("error")) {
        return std::nullopt;
    }
    auto address = reply.find("address");
    if (address == reply.end() || !address->is_object()) {
        return std::nullopt;
    }
    return PostalAddress{
        firstOf(*address, {"country"}),
        firstOf(*address, {"state", "province", "region"}),
        firstOf(*address, {"city", "town", "village", "county"}),
        firstOf(*address, {"suburb", "city_district", "district", "neighbourhood"}),
        firstOf(*address, {"road", "pedestrian"}),
        firstOf(*address, {"house_number"}),
    };
}

std::optional<std::string> acceptLanguageOfLocale() {
    for (const char* const* name = g_get_language_names(); *name; ++name) {
        std::string language = *name;
        if (language == "C" || language == "POSIX" || language.starts_with("C.")) {
            continue;
        }
        // ll_CC.codeset@modifier: the language and the country, as HTTP writes them.
        language = language.substr(0, language.find_first_of(".@"));
        for (char& c : language) {
            if (c == '_') {
                c = '-';
            }
        }
        if (!language.empty()) {
            return language;
        }
    }
    return std::nullopt;
}

bool ReverseGeocoder::reverseGeocode(double latitude, double longitude, Found found) {
    std::optional<std::string> server = AppEnvironment::current().settings().nominatimAddress();
    HttpClient* http = platform().http;
    if (!server || server->empty() || !http) {
        consoleLog("uexLocation.getAddress: no geocoder is configured (geocoder.nominatimAddress)");
        return false;
    }
    std::string base = *server;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    HttpRequest request;
    request.url =
        base + format("/reverse?format=jsonv2&addressdetails=1&lat=%f&lon=%f", latitude, longitude);
    request.headers.emplace_back("Accept", "application/json");
    if (std::optional<std::string> language = acceptLanguageOfLocale()) {
        request.headers.emplace_back("Accept-Language", *language);
    }
    request.timeout = std::chrono::seconds(30);
    request.maxBodySize = kMaxReply;

    const int id = nextLookup_++;
    HttpCallbacks callbacks;
    callbacks.onComplete = [this, id, found = std::move(found)](HttpCompletion completion) mutable {
        // The lookup is over: its handle (and this closure) goes before the answer, which
        // may start another lookup or end the geocoder.
        Found answer = std::move(found);
        lookups_.erase(id);
        std::optional<PostalAddress> address;
        if (completion.ok() && completion.response.status == 200) {
            address = readNominatimReply(completion.response.body);
        }
        if (address) {
            answer(*address);
        }
    };
    lookups_.emplace(id, http->start(std::move(request), std::move(callbacks)));
    return true;
}

}  // namespace tessera
