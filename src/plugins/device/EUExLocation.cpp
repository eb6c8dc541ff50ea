#include "plugins/device/EUExLocation.h"

#include "plugins/device/Location.h"
#include "util/NumberText.h"

namespace tessera {

namespace {
constexpr std::string_view kOnChange = "uexLocation.onChange";
constexpr std::string_view kCbGetAddress = "uexLocation.cbGetAddress";
}  // namespace

const MethodTable EUExLocation::kMethods = MethodTable::of<EUExLocation>({
    {"openLocation", 0, &EUExLocation::openLocation},
    {"getAddress", 1, &EUExLocation::getAddressWithLat},
});

EUExLocation::EUExLocation(PageChannel& page)
    : EUExBase(page, kMethods), location_(std::make_unique<Location>(*this)) {
    LocationSource::shared().pluginMade();
}

EUExLocation::~EUExLocation() {
    location_.reset();
    lifetime_.invalidate();
    LocationSource::shared().pluginGone();
}

void EUExLocation::openLocation() {
    location_->openLocation();
}

void EUExLocation::getAddressWithLat(const Filled<std::string>& latitude,
                                     const Filled<std::string>& longitude) {
    if (!latitude || !longitude) {
        return;
    }
    location_->getAddressWithLot(doubleValue(*longitude), doubleValue(*latitude));
}

void EUExLocation::clean() {
    location_->cancelLookups();
    location_->closeLocation();
}

void EUExLocation::uexLocationWithLot(double longitude, double latitude) {
    fireEvent(kOnChange, {ScriptValue::sixDecimals(latitude), ScriptValue::sixDecimals(longitude)});
}

void EUExLocation::cbGetAddress(const std::string& address) {
    jsSuccessWithName(kCbGetAddress, kNoOpId, DataType::Text, address);
}

}  // namespace tessera
