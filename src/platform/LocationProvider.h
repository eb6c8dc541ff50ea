#pragma once

#include <functional>
#include <memory>

namespace tessera {

// One position report: decimal degrees, north and east positive.
struct LocationFix {
    double latitude = 0;
    double longitude = 0;
};

// What a running source reports, on the main thread: a fix for every update, and once
// a failure after which nothing more comes (the source gave up: refused, closed, lost).
struct LocationCallbacks {
    std::function<void(const LocationFix& fix)> updated;
    std::function<void()> failed;
};

// Running updates. Destroying the handle stops them; no callback runs afterwards.
class LocationUpdates {
  public:
    virtual ~LocationUpdates() = default;
};

// Whether a source is configured and answers; on the main thread, later.
using LocationAnswersCallback = std::function<void(bool answers)>;

// The machine's source of positions (a satellite receiver through gpsd, or the desktop's
// location service). Callbacks never run inside the call that starts them.
class LocationProvider {
  public:
    virtual ~LocationProvider() = default;
    [[nodiscard]] virtual std::unique_ptr<LocationUpdates> startUpdates(
        LocationCallbacks callbacks) = 0;
    // Asks, without starting updates for anyone, whether the source is there. A query
    // whose asker has gone is still answered; the asker guards itself.
    virtual void querySource(LocationAnswersCallback done) = 0;
};

}  // namespace tessera
