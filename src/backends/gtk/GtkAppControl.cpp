#include "backends/gtk/GtkAppControl.h"

#include <webkit/webkit.h>

namespace tessera::gtk {

void GtkAppControl::quit(int status) {
    status_ = status;
    // The main loop ends after the current work; shutting down then runs the
    // application's termination.
    g_application_quit(application_);
}

void GtkAppControl::clearWebCache() {
    WebKitNetworkSession* session = webkit_network_session_get_default();
    WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(session);
    webkit_website_data_manager_clear(
        manager,
        static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                            WEBKIT_WEBSITE_DATA_DISK_CACHE),
        0, nullptr, nullptr, nullptr);
}

}  // namespace tessera::gtk
