/*
 * Works out the application id of a bundle and home, checks push payload files, and holds
 * deliveries back until the front page is there. While loaded_ is false, deliver() queues;
 * frontPageLoaded() sets the flag once and drains the queue through hand(), which picks the
 * delegate method by kind. From then on deliver() calls hand() directly and nothing is queued
 * again.
 */
#include "app/shell/LaunchDeliveries.h"

#include <glib.h>

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/shell/TesseraDelegate.h"
#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

std::string applicationIdFor(std::string_view bundleIdentifier, std::string_view homeRealPath) {
    std::vector<std::string> elements;
    std::string current;
    // Empty elements are dropped, so doubled or outer dots leave no gap: "a..1b" gives "a" and
    // "_1b".
    auto endElement = [&] {
        if (current.empty()) {
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(current[0]))) {
            current.insert(0, "_");
        }
        elements.push_back(current);
        current.clear();
    };
    for (char c : bundleIdentifier) {
        if (c == '.') {
            endElement();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            current += c;
        } else {
            // Replaced byte by byte: "my-app" becomes "my_app".
            current += '_';
        }
    }
    endElement();
    if (elements.empty()) {
        elements.push_back("app");
    }
    // A single element gets a prefix to reach two: "shop" becomes "org.tessera.shop".
    if (elements.size() == 1) {
        elements.insert(elements.begin(), "org.tessera");
    }
    GUniqueString hash(g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(homeRealPath.data()),
        homeRealPath.size()));
    std::string id;
    for (const std::string& element : elements) {
        id += element + ".";
    }
    // D-Bus names are at most 255 bytes; the hash element must survive.
    constexpr size_t kHashElement = 10;  // "h" and 8 digits, after a "."
    // The id already ends in ".", so 9 bytes follow. An id over 246 bytes is cut to 245 and given
    // a "." if the cut left none: 246 + 9 = 255.
    if (id.size() + kHashElement - 1 > 255) {
        id.resize(255 - kHashElement);
        if (id.back() != '.') {
            id += '.';
        }
    }
    return id + "h" + std::string(hash.get(), 8);
}

std::string applicationIdFor(const AppEnvironment& environment) {
    GUniqueString bundleName(g_path_get_basename(environment.bundlePath().c_str()));
    // Null when the path cannot be resolved; the home path is then hashed as given.
    GUniqueString homeRealPath(realpath(environment.homePath().c_str(), nullptr));
    return applicationIdFor(environment.infoList().bundleIdentifier().value_or(bundleName.get()),
                            homeRealPath ? homeRealPath.get() : environment.homePath());
}

Result<std::string> readPushPayload(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    GErrorOut error;
    if (!g_file_get_contents(path.c_str(), &contents, &length, error.out())) {
        return Error{"cannot read the push payload '" + path + "'"};
    }
    std::string text(contents, length);
    g_free(contents);
    // With exceptions off, bad text comes back as a discarded value. The parsed value is dropped,
    // and the caller gets the file's own text.
    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) {
        return Error{"the push payload '" + path + "' is not JSON"};
    }
    return text;
}

void LaunchDeliveries::deliver(Kind kind, std::string text) {
    Delivery delivery{kind, std::move(text)};
    if (loaded_) {
        hand(delivery);
    } else {
        waiting_.push_back(std::move(delivery));
    }
}

void LaunchDeliveries::frontPageLoaded() {
    if (loaded_) {
        return;
    }
    // Set before the loop, so a delivery made from inside hand() goes straight out and cannot grow
    // the queue.
    loaded_ = true;
    std::vector<Delivery> waiting = std::move(waiting_);
    waiting_.clear();
    for (const Delivery& delivery : waiting) {
        hand(delivery);
    }
}

void LaunchDeliveries::hand(const Delivery& delivery) {
    switch (delivery.kind) {
        case Kind::LaunchUrl:
            delegate_.applicationHandleOpenURL(delivery.text);
            break;
        case Kind::PushPayload:
            // A refused payload is only logged, so the deliveries after it still go out.
            if (Status stored = delegate_.applicationDidReceiveRemoteNotification(delivery.text);
                !stored) {
                NSLog("push notification ignored: %@", stored.error());
            }
            break;
        case Kind::DeviceToken:
            delegate_.applicationDidRegisterForRemoteNotificationsWithDeviceToken(delivery.text);
            break;
    }
}

}  // namespace tessera
