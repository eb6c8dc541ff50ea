#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "platform/LocationProvider.h"
#include "platform/NetworkLinks.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

// The network links as NetworkManager reports them over D-Bus: "Wi-Fi or wired" is an
// activated Wi-Fi or Ethernet connection, "primary cellular" is a primary connection of
// the GSM or CDMA kind. Without NetworkManager, GIO's network monitor says whether any
// network is there, which counts as a local link (never a cellular one).
//
// Whether a location source answers is asked of the location port (the one uexLocation
// uses), so the device fact and the plug-in never disagree.
//
// Every lookup is asynchronous; destroying the object cancels those on their way (their
// callbacks are not run).
class DBusNetworkLinks final : public NetworkLinks {
  public:
    // The bus of NetworkManager: the system bus when none is given (tests give a private
    // one). Without a location port no location source is configured.
    explicit DBusNetworkLinks(GDBusConnection* bus = nullptr, LocationProvider* location = nullptr);
    ~DBusNetworkLinks() override;

    void queryLinks(NetworkLinksCallback done) override;
    void queryLocationSource(LocationSourceCallback done) override;

  private:
    struct LinksQuery;
    void withBus(LinksQuery* query);
    static void askNetworkManager(LinksQuery* query);
    static void answerWithoutNetworkManager(LinksQuery* query);

    GRefPtr<GDBusConnection> bus_;
    LocationProvider* location_;
    GRefPtr<GCancellable> cancellable_;
};

}  // namespace tessera::gtk
