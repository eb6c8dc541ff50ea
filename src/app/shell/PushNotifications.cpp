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

Result<bool> PushNotifications::storePayload(Defaults& defaults, std::string_view payload) {
    nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
    if (parsed.is_discarded()) {
        return Error{"the push payload is not JSON"};
    }
    if (!parsed.is_object()) {
        return false;
    }
    auto aps = parsed.find("aps");
    if (aps == parsed.end() || !aps->is_object()) {
        return false;
    }
    auto userInfo = aps->find("userInfo");
    if (userInfo == aps->end()) {
        return false;
    }
    if (Status stored = defaults.setValue(kPushDataKey, *userInfo); !stored) {
        return Error{stored.error()};
    }
    NSLog("push payload stored (%@ bytes)", static_cast<long long>(payload.size()));
    return true;
}

}  // namespace tessera
