#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/LocationProvider.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

// Positions from the desktop's location service: the desktop portal's Location
// interface where the session bus offers one (sandboxed or not, the portal asks the
// user), else GeoClue 2 on the system bus, as a client with the application's desktop id
// and the best accuracy. A refused start, a service that is not there or one that goes
// is the source's failure.
class GeoClueLocationProvider final : public LocationProvider {
  public:
    // The buses are the session's and the system's unless given (tests give private
    // ones).
    GeoClueLocationProvider(std::string desktopId, GDBusConnection* sessionBus = nullptr,
                            GDBusConnection* systemBus = nullptr);
    ~GeoClueLocationProvider() override;

    std::unique_ptr<LocationUpdates> startUpdates(LocationCallbacks callbacks) override;
    // The service answers when the portal offers its Location interface or GeoClue's
    // manager answers on the system bus.
    void querySource(LocationAnswersCallback done) override;

  private:
    GDBusConnection* bus(GBusType type);

    std::string desktopId_;
    GRefPtr<GDBusConnection> sessionBus_;
    GRefPtr<GDBusConnection> systemBus_;
    GRefPtr<GCancellable> cancellable_;
};

}  // namespace tessera::gtk
