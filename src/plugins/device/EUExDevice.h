#pragma once

#include <deque>
#include <optional>
#include <string>

#include "bridge/ArgumentReaders.h"
#include "bridge/EUExBase.h"
#include "platform/MainLoop.h"
#include "util/Lifetime.h"

namespace tessera {

// The facts a page may ask for, by their ids 0 to 11.
enum class DeviceFact {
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

// An id outside 0 to 11 names no fact: getInfo does not run for it, and the page hears
// nothing (the console says so).
template <>
struct PageEnum<DeviceFact> {
    static std::optional<DeviceFact> fromInteger(int id);
};

// The script object uexDevice: answers a page's questions about the device, one fact per
// call, and makes the device vibrate for a given time.
//
// Facts that need a lookup (the network links, the location source) are asked without
// blocking; answers still reach the page in the order the page asked.
class EUExDevice : public EUExBase {
  public:
    explicit EUExDevice(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::Defaults,
                                             Service::NetworkLinks, Service::Vibrator};
    ~EUExDevice() override;

    // Every argument is required: a command without one runs nothing.
    void getInfo(DeviceFact fact);
    // The duration arrives percent-encoded once more than the bridge takes off, so it is
    // read as a number only after that decoding.
    void vibrate(const std::string& duration);
    void vibrateWithPattern(const std::string& pattern, int repeat);
    void cancelVibrate();

    // Stops a running vibration, as cancelVibrate does, and drops the answers of facts
    // still being looked up.
    void clean() override;

    // The interval of the pulses while a vibration runs.
    static constexpr std::chrono::milliseconds kPulseInterval{500};

    // Pulses every 0.5 s while it runs; empty when no vibration runs.
    Timer vibrateTimer;
    // Ends the running vibration; empty when none runs.
    Timer times;

  private:
    struct PendingAnswer {
        std::string key;
        std::optional<std::string> value;  // no value until its lookup answered
    };

    // Queues an answer; a value given now is sent as soon as the answers before it are.
    PendingAnswer& queueAnswer(std::string key);
    void sendReadyAnswers();
    void pulse();

    std::deque<PendingAnswer> answers_;
    Lifetime lifetime_;
};

}  // namespace tessera
