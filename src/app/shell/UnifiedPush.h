#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessera {

// The decisions of the UnifiedPush connector (the D-Bus glue is app/UnifiedPushClient).
namespace unifiedpush {

constexpr const char* kDistributorPrefix = "org.unifiedpush.Distributor.";
constexpr const char* kDistributorPath = "/org/unifiedpush/Distributor";
constexpr const char* kDistributorInterface = "org.unifiedpush.Distributor1";
constexpr const char* kConnectorPath = "/org/unifiedpush/Connector";
constexpr const char* kConnectorInterface = "org.unifiedpush.Connector1";
constexpr const char* kRegistrationSucceeded = "REGISTRATION_SUCCEEDED";
// The defaults key of the application's connector token (it names this application to
// the distributor; it is kept across launches so the endpoint stays the same).
constexpr const char* kTokenKey = "unifiedPush.token";

// The distributor to register with among the names on the bus: the first in name order
// of those that begin with the distributor prefix; none when there is none.
std::optional<std::string> chooseDistributor(std::vector<std::string> names);

}  // namespace unifiedpush
}  // namespace tessera
