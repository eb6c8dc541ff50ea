// Feeds arbitrary bytes to the reader of push notification payloads, which any push
// service (or whoever can send to the distributor) chooses: nothing may crash, and what a
// payload carries as its user information is what the defaults hold afterwards, also when
// they are read again from their file as the next start reads them. The device token
// stored before is never lost.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "app/shell/PushNotifications.h"
#include "util/Defaults.h"
#include "util/Log.h"

namespace {

const std::string& defaultsPath() {
    static const std::string path = [] {
        // The console lines of every store would drown libFuzzer's own.
        tessera::setConsoleSink([](std::string_view) {});
        return tessera::fuzzing::workFolder() / "defaults.json";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessera::PushNotifications;
    const std::string_view payload(reinterpret_cast<const char*>(data), size);

    tessera::Result<std::optional<nlohmann::json>> userInfo =
        PushNotifications::readPayload(payload);
    tessera::Defaults defaults(defaultsPath());
    if (!PushNotifications::storeDeviceToken(defaults, "<cafe0001>")) {
        std::abort();
    }
    const std::optional<nlohmann::json> before = defaults.value(PushNotifications::kPushDataKey);
    tessera::Result<bool> stored = PushNotifications::storePayload(defaults, payload);
    if (stored.ok() != userInfo.ok() || (stored && *stored != userInfo->has_value())) {
        std::abort();
    }
    const std::optional<nlohmann::json> expected = stored && *stored ? **userInfo : before;
    const tessera::Defaults reread(defaultsPath());
    if (defaults.value(PushNotifications::kPushDataKey) != expected ||
        reread.value(PushNotifications::kPushDataKey) != expected ||
        reread.string(PushNotifications::kDeviceTokenKey) != "Device Token=<cafe0001>") {
        std::abort();
    }
    return 0;
}
