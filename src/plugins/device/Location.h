#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/LocationProvider.h"
#include "plugins/device/ReverseGeocoder.h"
#include "util/Lifetime.h"

namespace tessera {

class EUExLocation;

// The one location source of the process. The first openLocation (after start, or after
// the source was closed) creates it for the page that asked, which is its reporting
// target: positions go to that page while it lives, and are dropped once it has gone
// (the source holds only a weak reference to it). Later pages that open location while
// the target lives change nothing; once it has gone, the next one to open becomes the
// target. A failure of the platform's source pauses the updates until the next
// openLocation; the clean of any uexLocation plug-in (every page start) closes it.
class LocationSource {
  public:
    enum class State { Stopped, Running, Paused };

    static LocationSource& shared();

    void open(EUExLocation& asker);
    void close();
    State state() const { return state_; }

    // The plug-ins that could be told; the source closes when the last one goes.
    void pluginMade() { ++plugins_; }
    void pluginGone();

  private:
    LocationSource() = default;
    void start();
    void updated(const LocationFix& fix);
    void failed();

    State state_ = State::Stopped;
    EUExLocation* target_ = nullptr;
    WeakLifetime targetAlive_;
    std::unique_ptr<LocationUpdates> updates_;
    // Drops the reports of updates that have been replaced or stopped.
    Lifetime lifetime_;
    int plugins_ = 0;
};

// A plug-in's worker: opens the shared source for its page and looks up the addresses
// its page asks for, answering that page.
class Location {
  public:
    explicit Location(EUExLocation& euexObj) : euexObj(euexObj) {}  // initWithEuexObj:

    void openLocation();
    void closeLocation();
    // Longitude first, as the worker is asked.
    void getAddressWithLot(double longitude, double latitude);
    // Cancels the lookups of the page that goes.
    void cancelLookups() { geocoder_.cancelAll(); }

    EUExLocation& euexObj;

  private:
    ReverseGeocoder geocoder_;
};

}  // namespace tessera
