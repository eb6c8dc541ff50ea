#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace tessera {

class TesseraDelegate;

// The application id of a running bundle: one application runs per bundle and home, so a
// second `tessera run` of the same pair finds the first on the session bus. The bundle
// identifier is made a valid id (elements of letters, digits and "_", none starting with
// a digit, at least two) and the first 8 hexadecimal digits of the SHA-256 of the home's
// real path are appended as a last element "h<hash>".
std::string applicationIdFor(std::string_view bundleIdentifier, std::string_view homeRealPath);

class AppEnvironment;
// The id of the application the environment runs: its bundle identifier (the bundle
// folder's name without one) and the real path of its home, which must exist.
std::string applicationIdFor(const AppEnvironment& environment);

// The text of a push payload file, checked before it is handed over: an error naming the
// file when it cannot be read or is not JSON.
Result<std::string> readPushPayload(const std::string& path);

// What a run hands the application from outside: launch URLs, push payloads, device
// tokens. They wait until the front page has loaded (a page that is not there yet could
// not hear a payment result), then go to the delegate in the order they came.
class LaunchDeliveries {
  public:
    enum class Kind { LaunchUrl, PushPayload, DeviceToken };
    struct Delivery {
        Kind kind;
        std::string text;
    };

    explicit LaunchDeliveries(TesseraDelegate& delegate) : delegate_(delegate) {}

    void deliver(Kind kind, std::string text);
    // From now on deliveries go to the delegate at once; the waiting ones go now.
    void frontPageLoaded();

    size_t waitingCount() const { return waiting_.size(); }

  private:
    void hand(const Delivery& delivery);

    TesseraDelegate& delegate_;
    std::vector<Delivery> waiting_;
    bool loaded_ = false;
};

}  // namespace tessera
