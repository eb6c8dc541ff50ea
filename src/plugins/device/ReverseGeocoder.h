#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace tessera {

// The six parts of a postal address, from the largest to the smallest; a part the server
// does not know is empty.
struct PostalAddress {
    std::string country;
    std::string region;
    std::string locality;
    std::string subLocality;
    std::string thoroughfare;
    std::string houseNumber;

    // "country region locality sub-locality thoroughfare" with the house number joined to
    // the street without a blank.
    std::string text() const;
};

// The address parts of a Nominatim reverse reply ("address": country; state, province or
// region; city, town, village or county; suburb, city district, district or
// neighbourhood; road or pedestrian; house number), or no value when the reply is not
// one (an error object, no address, not JSON).
std::optional<PostalAddress> readNominatimReply(std::string_view body);

// The Accept-Language of the user's locale ("zh-CN" for zh_CN.UTF-8), or no value under
// the C locale.
std::optional<std::string> acceptLanguageOfLocale();

// Turns coordinates into postal addresses with the Nominatim protocol (GET /reverse) at
// the server of the settings (geocoder.nominatimAddress); without one nothing is sent
// and nothing is answered. Each lookup is answered at most once, and only when the
// server found an address; destroying the geocoder (or cancelAll) cancels the lookups on
// their way, and none of them answers afterwards.
class ReverseGeocoder {
  public:
    using Found = std::function<void(const PostalAddress& address)>;

    ReverseGeocoder() = default;
    ReverseGeocoder(const ReverseGeocoder&) = delete;
    ReverseGeocoder& operator=(const ReverseGeocoder&) = delete;

    // Starts a lookup; false when none could start (no server, no HTTP client).
    bool reverseGeocode(double latitude, double longitude, Found found);
    void cancelAll() { lookups_.clear(); }
    size_t running() const { return lookups_.size(); }

  private:
    std::map<int, HttpRequestHandle> lookups_;
    int nextLookup_ = 0;
};

}  // namespace tessera
