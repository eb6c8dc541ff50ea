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
#include "util/Format.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kCbGetInfo = "uexDevice.cbGetInfo";

// The facts by id, in the order of their ids.
enum class Fact {
    Cpu,
    Os,
    Manufacturer,
    Keyboard,
    BlueTooth,
    Wifi,
    Camera,
    Gps,
    Gprs,
    Touch,
    Imei,
    DeviceToken,
};

constexpr const char* kFactKeys[] = {"cpu",       "os",    "manufacturer", "keyboard",
                                     "blueTooth", "wifi",  "camera",       "gps",
                                     "gprs",      "touch", "imei",         "deviceToken"};
constexpr int kFactCount = static_cast<int>(std::size(kFactKeys));

std::string flag(bool value) {
    return value ? "1" : "0";
}

}  // namespace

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

void EUExDevice::getInfo(const std::optional<std::string>& infoId) {
    // A text without digits (or none) is 0, the "cpu" fact.
    const int id = intValue(infoId.value_or(""));
    if (id < 0 || id >= kFactCount) {
        // Ids outside the table have no fact; the page hears nothing, the developer why.
        consoleLog(format("uexDevice.getInfo: there is no fact %d (0 to 11)", id));
        return;
    }
    const Fact fact = static_cast<Fact>(id);
    PendingAnswer& answer = queueAnswer(kFactKeys[id]);
    switch (fact) {
        case Fact::Cpu:
        case Fact::Keyboard:
        case Fact::BlueTooth:
            answer.value = "0";
            break;
        case Fact::Touch:
            answer.value = "1";
            break;
        case Fact::Os:
            answer.value = DeviceFacts::osVersion();
            break;
        case Fact::Manufacturer:
            answer.value = DeviceFacts::manufacturer();
            break;
        case Fact::Camera:
            answer.value = flag(platform().capture && platform().capture->cameraExists());
            break;
        case Fact::Imei:
            answer.value = BUtility::getDeviceIdentifyNo();
            break;
        case Fact::DeviceToken: {
            Defaults* defaults = platform().defaults;
            answer.value = defaults ? defaults->string("deviceToken").value_or("") : "";
            break;
        }
        case Fact::Wifi:
        case Fact::Gprs:
        case Fact::Gps: {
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
            if (fact == Fact::Gps) {
                links->queryLocationSource(std::move(settle));
            } else {
                links->queryLinks([settle = std::move(settle), fact](NetworkLinkState state) {
                    settle(fact == Fact::Wifi ? state.wifiOrWired : state.primaryCellular);
                });
            }
            break;
        }
    }
    sendReadyAnswers();
}

void EUExDevice::vibrate(const std::optional<std::string>& duration) {
    if (vibrateTimer.isActive() || times.isActive()) {
        // A running vibration is neither extended nor followed by this one.
        return;
    }
    MainLoop* loop = platform().mainLoop;
    if (!loop) {
        return;
    }
    const double milliseconds = doubleValue(percentDecodeUtf8(duration.value_or("")).value_or(""));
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

void EUExDevice::vibrateWithPattern(const std::optional<std::string>&,
                                    const std::optional<std::string>&) {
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
