/*
 * Formats device tokens, extracts the user information of notification payloads and writes both to
 * the defaults the caller passes in; it keeps no state. storePayload() relies on readPayload(),
 * whose result has three outcomes: an error, no value, or the value to store.
 */
#include "app/shell/PushNotifications.h"

#include <nlohmann/json.hpp>

#include "util/Defaults.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

std::optional<std::string> PushNotifications::tokenDescription(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string description = "<";
    for (size_t i = 0; i < hex.size(); ++i) {
        if (hexDigitValue(hex[i]) < 0) {
            return std::nullopt;
        }
        // Eight digits are four bytes: "0011AABBCC" becomes "<0011aabb cc>".
        if (i > 0 && i % 8 == 0) {
            description += ' ';
        }
        description += static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
    }
    return description + ">";
}

Status PushNotifications::storeDeviceToken(Defaults& defaults, const std::string& description) {
    Status stored = defaults.setValue(kDeviceTokenKey, "Device Token=" + description);
    if (stored) {
        NSLog("device token stored");
    }
    return stored;
}

namespace {

// Deeper payloads are refused: copying, comparing and writing a JSON value (the defaults
// write it to their file) recurse once a level, and no notification needs more.
constexpr int kMaxPayloadDepth = 512;

}  // namespace

Result<std::optional<nlohmann::json>> PushNotifications::readPayload(std::string_view payload) {
    // The parser itself keeps its levels on the heap; past the limit it builds nothing.
    bool tooDeep = false;
    nlohmann::json parsed = nlohmann::json::parse(
        payload,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            // The flag stays set, so every later event is refused too, including the end of the
            // outermost value.
            tooDeep = tooDeep || depth > kMaxPayloadDepth;
            return !tooDeep;
        },
        false);
    // Tested first: a refused payload also ends up discarded and would otherwise be reported as
    // not JSON.
    if (tooDeep) {
        return Error{"the push payload is nested too deeply"};
    }
    if (parsed.is_discarded()) {
        return Error{"the push payload is not JSON"};
    }
    if (!parsed.is_object()) {
        return std::optional<nlohmann::json>();
    }
    auto aps = parsed.find("aps");
    if (aps == parsed.end() || !aps->is_object()) {
        return std::optional<nlohmann::json>();
    }
    auto userInfo = aps->find("userInfo");
    if (userInfo == aps->end()) {
        return std::optional<nlohmann::json>();
    }
    // A "userInfo" of JSON null still counts as a value, unlike a missing one.
    return std::optional<nlohmann::json>(std::move(*userInfo));
}

Result<bool> PushNotifications::storePayload(Defaults& defaults, std::string_view payload) {
    Result<std::optional<nlohmann::json>> userInfo = readPayload(payload);
    if (!userInfo) {
        return Error{userInfo.error()};
    }
    // The outer result tells whether the payload was readable, the inner optional whether it had
    // user information. Without any, the previous "pushData" stays.
    if (!*userInfo) {
        return false;
    }
    if (Status stored = defaults.setValue(kPushDataKey, std::move(**userInfo)); !stored) {
        return Error{stored.error()};
    }
    NSLog("push payload stored (%@ bytes)", static_cast<long long>(payload.size()));
    return true;
}

}  // namespace tessera
