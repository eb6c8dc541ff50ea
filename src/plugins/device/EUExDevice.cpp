#include "plugins/device/EUExDevice.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/CaptureDevice.h"
#include "platform/NetworkLinks.h"
#include "platform/Platform.h"
#include "platform/Vibrator.h"
#include "plugins/device/DeviceFacts.h"
#include "util/BUtility.h"
#include "util/Defaults.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kCbGetInfo = "uexDevice.cbGetInfo";

// The answers' keys, in the order of the facts' ids.
constexpr const char* kFactKeys[] = {"cpu",       "os",    "manufacturer", "keyboard",
                                     "blueTooth", "wifi",  "camera",       "gps",
                                     "gprs",      "touch", "imei",         "deviceToken"};
constexpr int kFactCount = static_cast<int>(std::size(kFactKeys));
static_assert(kFactCount == static_cast<int>(DeviceFact::DeviceToken) + 1);

std::string flag(bool value) {
    return value ? "1" : "0";
}

}  // namespace

std::optional<DeviceFact> PageEnum<DeviceFact>::fromInteger(int id) {
    if (id < 0 || id >= kFactCount) {
        return std::nullopt;
    }
    return static_cast<DeviceFact>(id);
}

const MethodTable EUExDevice::kMethods = MethodTable::of<EUExDevice>({
    {"getInfo", 0, &EUExDevice::getInfo},
    {"vibrate", 1, &EUExDevice::vibrate},
    {"vibrateWithPattern", 2, &EUExDevice::vibrateWithPattern},
    {"cancelVibrate", 3, &EUExDevice::cancelVibrate},
});

EUExDevice::EUExDevice(PageChannel& page) : EUExBase(page, kMethods) {}

EUExDevice::~EUExDevice() = default;

EUExDevice::PendingAnswer& EUExDevice::queueAnswer(std::string key) {
    answers_.push_back(PendingAnswer{std::move(key), std::nullopt});
    return answers_.back();
}

void EUExDevice::sendReadyAnswers() {
    while (!answers_.empty() && answers_.front().value) {
        PendingAnswer answer = std::move(answers_.front());
        answers_.pop_front();
        nlohmann::json object = nlohmann::json::object();
        object[answer.key] = *answer.value;
        jsSuccessWithName(kCbGetInfo, kNoOpId, DataType::Json, object.dump());
    }
}

void EUExDevice::getInfo(DeviceFact fact) {
    // A text without digits is 0, the "cpu" fact.
    PendingAnswer& answer = queueAnswer(kFactKeys[static_cast<int>(fact)]);
    switch (fact) {
        case DeviceFact::Cpu:
        case DeviceFact::Keyboard:
        case DeviceFact::BlueTooth:
            answer.value = "0";
            break;
        case DeviceFact::Touch:
            answer.value = "1";
            break;
        case DeviceFact::Os:
            answer.value = DeviceFacts::osVersion();
            break;
        case DeviceFact::Manufacturer:
            answer.value = DeviceFacts::manufacturer();
            break;
        case DeviceFact::Camera:
            answer.value = flag(platform().capture && platform().capture->cameraExists());
            break;
        case DeviceFact::Imei:
            answer.value = BUtility::getDeviceIdentifyNo();
            break;
        case DeviceFact::DeviceToken: {
            Defaults* defaults = platform().defaults;
            answer.value = defaults ? defaults->string("deviceToken").value_or("") : "";
            break;
        }
        case DeviceFact::Wifi:
        case DeviceFact::Gprs:
        case DeviceFact::Gps: {
            NetworkLinks* links = platform().networkLinks;
            if (!links) {
                answer.value = "0";
                break;
            }
            // The answer is found again by its place: answers only leave the queue from
            // the front, and only once they have a value, so this one stays put.
            PendingAnswer* waiting = &answer;
            auto settle = [this, weak = lifetime_.weak(), waiting](bool yes) {
                if (!weak) {
                    return;
                }
                waiting->value = flag(yes);
                sendReadyAnswers();
            };
            if (fact == DeviceFact::Gps) {
                links->queryLocationSource(std::move(settle));
            } else {
                links->queryLinks([settle = std::move(settle), fact](NetworkLinkState state) {
                    settle(fact == DeviceFact::Wifi ? state.wifiOrWired : state.primaryCellular);
                });
            }
            break;
        }
    }
    sendReadyAnswers();
}

void EUExDevice::vibrate(const std::string& duration) {
    if (vibrateTimer.isActive() || times.isActive()) {
        // A running vibration is neither extended nor followed by this one.
        return;
    }
    MainLoop* loop = platform().mainLoop;
    if (!loop) {
        return;
    }
    const double milliseconds = doubleValue(percentDecodeUtf8(duration).value_or(""));
    const auto length = std::chrono::milliseconds(
        std::isfinite(milliseconds) && milliseconds > 0
            ? static_cast<int64_t>(std::min(milliseconds, 24.0 * 3600 * 1000))
            : 0);
    // The first pulse comes one interval after the call, not at once.
    vibrateTimer = loop->startTimer(kPulseInterval, TimerRepeat::Repeating, [this] { pulse(); });
    times = loop->startTimer(length, TimerRepeat::Once, [this] { cancelVibrate(); });
}

void EUExDevice::pulse() {
    if (Vibrator* vibrator = platform().vibrator) {
        vibrator->pulse();
    } else {
        consoleLog("uexDevice: vibration pulse");
    }
}

void EUExDevice::vibrateWithPattern(const std::string&, int) {
    // Accepted and ignored: it neither starts nor stops a vibration.
}

void EUExDevice::cancelVibrate() {
    vibrateTimer.stop();
    times.stop();
}

void EUExDevice::clean() {
    cancelVibrate();
    // Facts still being looked up were asked by the page that is going.
    answers_.clear();
    lifetime_.invalidate();
}

}  // namespace tessera
