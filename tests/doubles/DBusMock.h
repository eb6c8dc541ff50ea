#pragma once

#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "util/GLibPtr.h"

namespace tessera::testing {

// A D-Bus message bus of the test's own: a dbus-daemon started as a child process with a
// configuration that lets any connection own any name and starts no service, so nothing
// of the machine (a real NetworkManager, feedbackd or portal) can answer on it. Unlike
// GLib's GTestDBus it changes no variable of the test process: code under test gets the
// bus as a connection, a runner gets its address in its environment.
//
//   PrivateBus bus;
//   DBusMock feedbackd = DBusMock::feedbackd(bus);
//   RunnerProcess runner({...}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
//
// The daemon (and every mock on it) ends with the object, and also when the test process
// dies.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Whether the daemon runs and the test's connection to it is open; error() says why not.
    bool up() const { return static_cast<bool>(connection_); }
    const std::string& error() const { return error_; }

    const std::string& address() const { return address_; }
    // The test's own connection to the bus (null when the bus is not up).
    GDBusConnection* connection() const { return connection_.get(); }

    bool hasOwner(const std::string& name) const;

    // Calls a method and waits for the answer (at most five seconds); null on failure,
    // with the reason in *error when one is given.
    GUniquePtr<GVariant> call(const std::string& name, const std::string& path,
                              const std::string& interface, const std::string& method,
                              GVariant* parameters, std::string* error = nullptr) const;

  private:
    std::string folder_;
    std::string address_;
    std::string error_;
    GPid pid_ = 0;
    GRefPtr<GDBusConnection> connection_;
};

// python3-dbusmock serving a name on a private bus, started in the foreground as a child
// process (`python3 -m dbusmock`) and ended with the object. The mock is driven through
// its org.freedesktop.DBus.Mock interface: methods added at run time, properties, and
// the log of the calls it was given.
class DBusMock {
  public:
    // The interface dbusmock adds to every object it serves.
    static constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";

    // A mock that serves one object with one main interface under the name; methods and
    // properties are added afterwards.
    static DBusMock object(PrivateBus& bus, const std::string& name, const std::string& path,
                           const std::string& interface);
    // A mock laid out by one of dbusmock's templates (for example "networkmanager"), which
    // serves the given name.
    static DBusMock fromTemplate(PrivateBus& bus, const std::string& templateName,
                                 const std::string& name);

    // NetworkManager as dbusmock's "networkmanager" template lays it out, with a primary
    // connection of the given type ("802-11-wireless", "gsm", "" for none) and active
    // connections of the given types and states (1 activating, 2 activated).
    static DBusMock networkManager(PrivateBus& bus, const std::string& primaryType,
                                   const std::vector<std::pair<std::string, guint32>>& active);

    // The desktop portal's Camera interface (the project's own template,
    // tests/doubles/dbusmock/camera_portal.py): a camera is present, access is granted at
    // once, and the PipeWire remote it hands over is a connection to the socket given. The
    // calls it was given are the property "Calls" of its object.
    static DBusMock cameraPortal(PrivateBus& bus, const std::string& pipewireSocket);

    // feedbackd at its object, whose TriggerFeedback answers each event with a new id.
    static constexpr const char* kFeedbackdPath = "/org/sigxcpu/Feedback";
    static DBusMock feedbackd(PrivateBus& bus);
    // The events a feedbackd mock was given so far, oldest first, each as
    // "APP EVENT PROFILE".
    std::vector<std::string> feedbackEvents() const;

    ~DBusMock();
    DBusMock(DBusMock&& other) noexcept;
    DBusMock& operator=(DBusMock&&) = delete;
    DBusMock(const DBusMock&) = delete;
    DBusMock& operator=(const DBusMock&) = delete;

    // Whether the mock owns its name; error() says why not (with the end of its log).
    bool running() const { return running_; }
    const std::string& error() const { return error_; }

    // Calls a method of the mock interface on one of the mock's objects; null on failure,
    // with the reason in *error when one is given.
    GUniquePtr<GVariant> mock(const std::string& path, const std::string& method,
                              GVariant* parameters, std::string* error = nullptr) const;

    // AddMethod: CODE is Python run for each call, with the arguments in `args` and the
    // answer taken from `ret`.
    bool addMethod(const std::string& path, const std::string& interface, const std::string& method,
                   const std::string& inSignature, const std::string& outSignature,
                   const std::string& code, std::string* error = nullptr) const;

    // The arguments of every call of the method the object was given so far, oldest
    // first, each as a tuple of its values.
    std::vector<GUniquePtr<GVariant>> calls(const std::string& path,
                                            const std::string& method) const;

    // Waits until the object was given `count` calls of the method (the main context
    // keeps turning meanwhile, so asynchronous callers in this process go on) and
    // returns them; fewer when time is up.
    std::vector<GUniquePtr<GVariant>> waitForCalls(
        const std::string& path, const std::string& method, size_t count,
        std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  private:
    DBusMock(PrivateBus& bus, std::string name, std::vector<std::string> arguments);
    void stop();
    // A step of laying the mock out failed: it does not count as running.
    void fail(const std::string& step, const std::string& reason);

    PrivateBus* bus_;
    std::string name_;
    std::string folder_;
    std::string error_;
    GPid pid_ = 0;
    bool running_ = false;
};

}  // namespace tessera::testing
