#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace tessera {

class Defaults;

// Where remote notifications end up: the device token and the user information of the
// last notification are kept in the key-value defaults ("deviceToken", "pushData"), where
// uexDevice and uexWidget read them. Neither value is ever written to the console: both
// identify the user to the push service.
class PushNotifications {
  public:
    static constexpr const char* kDeviceTokenKey = "deviceToken";
    static constexpr const char* kPushDataKey = "pushData";

    // The platform's description of a token given as hexadecimal digits (an even count,
    // either case): "<xxxxxxxx xxxxxxxx ...>", lower case, a space after every four bytes.
    // No value for anything else.
    static std::optional<std::string> tokenDescription(std::string_view hex);

    // Stores "Device Token=" directly followed by the description.
    static Status storeDeviceToken(Defaults& defaults, const std::string& description);

    // The user information of a notification payload, as JSON text: the "userInfo" value
    // (of any type) of its "aps" object. No value when the payload is JSON without one (not
    // an object, no "aps" object, no "userInfo"); an error for a text that is not JSON or
    // that nests more than 512 levels.
    static Result<std::optional<nlohmann::json>> readPayload(std::string_view payload);

    // Stores the user information of a payload (readPayload) as "pushData", in place of
    // the last one. Returns whether something was stored; an error where readPayload has
    // one.
    static Result<bool> storePayload(Defaults& defaults, std::string_view payload);
};

}  // namespace tessera
