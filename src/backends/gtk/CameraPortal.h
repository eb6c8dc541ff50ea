#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "util/GLibLifetime.h"

namespace tessera::gtk {

// The desktop portal's Camera interface on the session bus: whether it offers a camera,
// and access to it (AccessCamera, then OpenPipeWireRemote, whose descriptor is a PipeWire
// connection that shows the camera for `pipewiresrc fd=...`).
class CameraPortal {
  public:
    // Whether a portal answers and says a camera is present (its IsCameraPresent property);
    // reading it never turns the camera on. False without a portal.
    static bool cameraPresent();

    // Asks for the camera; `done` runs once on the main loop with the remote's descriptor
    // (the callee owns it) or -1 when access was refused or failed. Destroying the object
    // first means no call.
    explicit CameraPortal(std::function<void(int fd)> done);
    CameraPortal(const CameraPortal&) = delete;
    CameraPortal& operator=(const CameraPortal&) = delete;

  private:
    static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data);
    static void onAccessCalled(GObject* source, GAsyncResult* result, gpointer data);
    void finish(int fd);
    int openRemote();

    std::function<void(int)> done_;
    GRefPtr<GDBusConnection> bus_;
    // Cancels the AccessCamera call when the object goes.
    OwnedCancellable cancellable_;
    // The request's Response, until the first answer.
    DBusSubscription response_;
    // The answer for a missing bus, on the next turn; it goes with the object.
    OwnedSource noBus_;
};

}  // namespace tessera::gtk
