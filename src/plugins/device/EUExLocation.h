#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/ArgumentReaders.h"
#include "bridge/EUExBase.h"
#include "util/Lifetime.h"

namespace tessera {

class Location;

// The script object uexLocation: streams the device's position to the page as
// uexLocation.onChange events (one location source for the whole process, see
// LocationSource) and turns a coordinate into a postal address, answered to the page
// that asked. Nothing is ever reported as an error.
class EUExLocation : public EUExBase {
  public:
    explicit EUExLocation(PageChannel& page);
    ~EUExLocation() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Location, Service::Http};

    void openLocation();
    void getAddressWithLat(const Filled<std::string>& latitude,
                           const Filled<std::string>& longitude);
    // Closes the process's location source (whichever page opened it) and cancels this
    // page's address lookups.
    void clean() override;

    // "if(uexLocation.onChange!=null){uexLocation.onChange(lat,lon)}", longitude first
    // as the source hands it over.
    void uexLocationWithLot(double longitude, double latitude);
    void cbGetAddress(const std::string& address);

    WeakLifetime lifetime() const { return lifetime_.weak(); }

  private:
    std::unique_ptr<Location> location_;
    Lifetime lifetime_;
};

}  // namespace tessera
