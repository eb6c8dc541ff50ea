/*
 * Shares one stream of platform positions among the pages and looks up addresses per page. open
 * picks the target page and starts the updates if they are not running; fixes then pass through
 * updated to that page. lifetime_ is invalidated at every start, failure and close, so callbacks
 * made for earlier updates do nothing.
 */
#include "plugins/device/Location.h"

#include "platform/Platform.h"
#include "plugins/device/EUExLocation.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

LocationSource& LocationSource::shared() {
    static LocationSource source;
    return source;
}

void LocationSource::open(EUExLocation& asker) {
    if (state_ == State::Running && targetAlive_) {
        return;
    }
    // A paused source keeps a target that still lives. A running one whose target has gone only
    // changes its target; the updates are not restarted.
    if (state_ == State::Stopped || !targetAlive_) {
        target_ = &asker;
        targetAlive_ = asker.lifetime();
    }
    if (state_ != State::Running) {
        start();
    }
}

void LocationSource::start() {
    LocationProvider* provider = platform().location;
    // Without a provider state_ stays as it was, so the next open tries again.
    if (!provider) {
        consoleLog("uexLocation.openLocation: there is no location source on this platform");
        return;
    }
    lifetime_.invalidate();
    // Taken after the invalidation, else the new callbacks would be dead from the start.
    WeakLifetime alive = lifetime_.weak();
    state_ = State::Running;
    updates_ = provider->startUpdates(LocationCallbacks{
        [this, alive](const LocationFix& fix) {
            if (alive) {
                updated(fix);
            }
        },
        [this, alive] {
            if (alive) {
                failed();
            }
        },
    });
}

void LocationSource::updated(const LocationFix& fix) {
    if (targetAlive_) {
        target_->uexLocationWithLot(fix.longitude, fix.latitude);
    }
}

void LocationSource::failed() {
    // Paused: the source and its target stay, nothing is sent; the next openLocation
    // starts the updates again.
    lifetime_.invalidate();
    state_ = State::Paused;
    // The member is already empty and the state settled when the old updates are destroyed at the
    // end of the scope.
    std::unique_ptr<LocationUpdates> gone = std::move(updates_);
}

void LocationSource::close() {
    lifetime_.invalidate();
    std::unique_ptr<LocationUpdates> gone = std::move(updates_);
    state_ = State::Stopped;
    target_ = nullptr;
    targetAlive_ = WeakLifetime();
}

void LocationSource::pluginGone() {
    if (--plugins_ == 0) {
        close();
    }
}

void Location::openLocation() {
    LocationSource::shared().open(euexObj);
}

void Location::closeLocation() {
    LocationSource::shared().close();
}

void Location::getAddressWithLot(double longitude, double latitude) {
    geocoder_.reverseGeocode(latitude, longitude, [this](const PostalAddress& address) {
        const std::string text = address.text();
        // A part may hold what reads as a percent escape; decode only what decodes.
        euexObj.cbGetAddress(percentDecodeUtf8(text).value_or(text));
    });
}

}  // namespace tessera
