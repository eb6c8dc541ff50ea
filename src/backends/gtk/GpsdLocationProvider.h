#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/LocationProvider.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

// Positions from gpsd's JSON protocol over a TCP connection: after
// ?WATCH={"enable":true,"json":true} every TPV report with a 2-D fix or better is one
// update. A refused or closed connection is the source's failure. The address is
// "host" or "host:port" (2947 by default), the setting gpsd.address.
class GpsdLocationProvider final : public LocationProvider {
  public:
    explicit GpsdLocationProvider(std::string address);
    ~GpsdLocationProvider() override;

    std::unique_ptr<LocationUpdates> startUpdates(LocationCallbacks callbacks) override;
    // gpsd answers when it accepts a connection within two seconds.
    void querySource(LocationAnswersCallback done) override;

  private:
    std::string address_;
    GRefPtr<GCancellable> cancellable_;
};

}  // namespace tessera::gtk
