#pragma once

#include <functional>

namespace tessera {

// The links the machine has up now, as the device facts read them.
struct NetworkLinkState {
    // A Wi-Fi or wired link is up (the phone OS's "local Wi-Fi reachable").
    bool wifiOrWired = false;
    // The link that carries the default route is a cellular one (GSM, CDMA, ...).
    bool primaryCellular = false;
};

// The answer to one query; it arrives later on the main thread, never inside the query.
using NetworkLinksCallback = std::function<void(NetworkLinkState)>;
// Whether a location source is configured and answers; on the main thread, later.
using LocationSourceCallback = std::function<void(bool answers)>;

// What the device facts need to ask of the machine's network and location services. The
// answers need lookups (D-Bus, sockets), so they are asynchronous: nothing blocks the
// main thread. A query whose asker has gone is still answered; the asker guards itself.
class NetworkLinks {
  public:
    virtual ~NetworkLinks() = default;
    virtual void queryLinks(NetworkLinksCallback done) = 0;
    virtual void queryLocationSource(LocationSourceCallback done) = 0;
};

}  // namespace tessera
