/*
 * Runs a private message bus and python3-dbusmock services on it as child processes, and reads
 * back what those services were asked. The bus comes first: its daemon prints an address, the test
 * connects to it, and each mock is then spawned with that address in its environment and counts as
 * running once the bus reports its name as owned. Requests to a mock travel over the bus's one
 * connection, so the bus has to outlive its mocks. Setup failures do not throw; they leave an
 * error text and an object that reports itself as not up or not running.
 */
#include "doubles/DBusMock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "support/EndChild.h"

namespace tessera::testing {

namespace {

constexpr int kCallTimeoutMs = 5000;
// Applies separately to the daemon printing its address and to each mock taking its name.
constexpr auto kStartLimit = std::chrono::seconds(20);

// What a child needs before it runs: it ends when the test process dies (a crashed test
// leaves no daemon behind), and its output goes to a file of the test's folder.
struct ChildSetup {
    std::string outputPath;
    // Standard output stays as the spawn set it up (a pipe the test reads).
    bool keepStandardOutput = false;
};

// Runs in the child between fork and exec; the death signal setting survives the exec. It relies
// on the child being spawned with G_SPAWN_DO_NOT_REAP_CHILD: without that flag GLib forks through
// a short-lived intermediate process, whose exit would count as the parent's death.
void setUpChild(gpointer data) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const auto* setup = static_cast<const ChildSetup*>(data);
    if (setup && !setup->outputPath.empty()) {
        int fd = open(setup->outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (!setup->keepStandardOutput) {
                dup2(fd, STDOUT_FILENO);
            }
            // The copies made by dup2 do not inherit O_CLOEXEC, so the log stays open in the new
            // program as its output while the original descriptor closes at exec.
            dup2(fd, STDERR_FILENO);
        }
    }
}

std::string makeFolder(const char* pattern, std::string& error) {
    GErrorOut failure;
    GUniqueString folder(g_dir_make_tmp(pattern, failure.out()));
    if (!folder) {
        error = std::string("no temporary folder: ") + failure.message();
        return {};
    }
    return folder.get();
}

// With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended. That second
// answer also reaps the child, so it comes once and the caller must forget the pid afterwards. The
// check for a positive pid matters because waitpid takes 0 to mean any child of the process group.
bool childEnded(GPid pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == pid;
}

std::string lastLines(const std::string& path) {
    char* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) {
        return {};
    }
    GUniqueString owned(raw);
    std::string text(raw, length);
    // Cuts by bytes, not by lines: of a 2500-byte log the first 500 are dropped, and the text may
    // begin in the middle of a line.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Debian's python3-dbusmock is a module of the system's interpreter; a python3 found
// earlier on the path (a virtual environment, pyenv) does not see it.
std::string pythonInterpreter() {
    if (g_file_test("/usr/bin/python3", G_FILE_TEST_IS_EXECUTABLE)) {
        return "/usr/bin/python3";
    }
    GUniqueString found(g_find_program_in_path("python3"));
    return found ? found.get() : "python3";
}

}  // namespace

// Each early return leaves connection_ null, which is what up() tests, and error_ filled. The
// members set so far are what the destructor has to clean up.
PrivateBus::PrivateBus() {
    // The socket's folder is always under /tmp, whatever TMPDIR says: its path goes into
    // the bus address, and WebKit's sandbox hands an address with escapes (a space, a
    // Chinese character) to its D-Bus proxy as a path unchanged, which ends the runner.
    std::string pattern = "/tmp/tessera-bus-XXXXXX";
    // g_mkdtemp writes the chosen name over the X characters, so it needs a writable string, and
    // pattern holds the real path afterwards.
    if (!g_mkdtemp(pattern.data())) {
        error_ = "no folder for the bus under /tmp";
        return;
    }
    folder_ = pattern;
    // Anyone may own and call anything, and no service is ever started on demand.
    GUniqueString xmlFolder(g_markup_escape_text(folder_.c_str(), -1));
    const std::string config =
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" +
        std::string(xmlFolder.get()) +
        "</listen>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    const std::string configPath = folder_ + "/bus.conf";
    if (!g_file_set_contents(configPath.c_str(), config.c_str(), -1, nullptr)) {
        error_ = "cannot write " + configPath;
        return;
    }
    std::string configArgument = "--config-file=" + configPath;
    // Staying in the foreground keeps the daemon the direct child, so pid_ is the process to end.
    // The 1 in the last option is the descriptor to print the address to, here the pipe's end.
    std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), configArgument.data(),
                               const_cast<char*>("--nofork"),
                               const_cast<char*>("--print-address=1"), nullptr};
    // The address comes on standard output; what the daemon says besides goes to a log.
    ChildSetup setup{folder_ + "/bus.log", true};
    int out = -1;
    GErrorOut failure;
    if (!g_spawn_async_with_pipes(
            nullptr, argv.data(), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), setUpChild,
            &setup, &pid_, nullptr, &out, nullptr, failure.out())) {
        error_ = std::string("dbus-daemon did not start: ") + failure.message();
        return;
    }
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // The address may arrive in pieces, so they are gathered until a newline shows it is whole.
    // Polling in slices of 200 ms lets the deadline be checked while the daemon is silent, and a
    // read of 0 means it closed its output, so waiting longer is pointless.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd = {out, POLLIN, 0};
        if (poll(&fd, 1, 200) <= 0) {
            continue;
        }
        char buffer[512];
        ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out);
    if (size_t end = line.find('\n'); end != std::string::npos) {
        address_ = line.substr(0, end);
    }
    if (address_.empty()) {
        error_ = "dbus-daemon gave no address: " + lastLines(folder_ + "/bus.log");
        return;
    }
    // This connection belongs to the object alone, unlike the shared one of g_bus_get, so it can
    // be closed without touching other users, and by default its closing does not exit the
    // process. The message bus flag makes GLib send the Hello a bus expects before anything else.
    connection_ = adoptGRef(g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, failure.out()));
    if (!connection_) {
        error_ = std::string("no connection to the private bus: ") + failure.message();
    }
}

PrivateBus::~PrivateBus() {
    // The connection is closed while the daemon still runs, and the folder with the socket and log
    // goes once the daemon has been ended. Where an early step failed, pid_ is still 0 and folder_
    // may be empty; removing an empty path does nothing.
    if (connection_) {
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        connection_.reset();
    }
    endChild(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// The question goes to the bus itself, not to the service. A failed call gives false, the same as
// a name nobody owns.
bool PrivateBus::hasOwner(const std::string& name) const {
    GUniquePtr<GVariant> reply =
        call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "NameHasOwner", g_variant_new("(s)", name.c_str()));
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply.get(), "(b)", &owned);
    }
    return owned;
}

GUniquePtr<GVariant> PrivateBus::call(const std::string& name, const std::string& path,
                                      const std::string& interface, const std::string& method,
                                      GVariant* parameters, std::string* error) const {
    // Takes over floating parameters on both paths. The GLib call sinks them itself; without a
    // connection they are sunk and released here, or a value built in the argument list would
    // leak.
    if (!connection_) {
        if (parameters) {
            g_variant_unref(g_variant_ref_sink(parameters));
        }
        if (error) {
            *error = "the private bus is not up";
        }
        return nullptr;
    }
    GErrorOut failure;
    GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
        connection_.get(), name.c_str(), path.c_str(), interface.c_str(), method.c_str(),
        parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
        failure.out()));
    if (!reply && error) {
        *error = failure.message();
    }
    return reply;
}

DBusMock DBusMock::object(PrivateBus& bus, const std::string& name, const std::string& path,
                          const std::string& interface) {
    return DBusMock(bus, name, {name, path, interface});
}

// The name is not passed to the child; it is only what the constructor waits for. It has to be the
// name the template takes, or the wait runs out and the mock reports an error.
DBusMock DBusMock::fromTemplate(PrivateBus& bus, const std::string& templateName,
                                const std::string& name) {
    return DBusMock(bus, name, {"--template", templateName});
}

// The parameters go through a JSON writer so that quotes or backslashes in the path are escaped:
// /tmp/pw becomes {"pipewire-socket":"/tmp/pw"}.
DBusMock DBusMock::cameraPortal(PrivateBus& bus, const std::string& pipewireSocket) {
    return DBusMock(
        bus, "org.freedesktop.portal.Desktop",
        {"--template", std::string(TESSERA_SOURCE_DIR) + "/tests/doubles/dbusmock/camera_portal.py",
         "--parameters", nlohmann::json{{"pipewire-socket", pipewireSocket}}.dump()});
}

// Each entry of active takes two calls: the first entry is stored under the id link0, and the
// object path returned for it is then used to make it active with the given state. The first
// failing step ends the layout and returns a mock that is not running.
DBusMock DBusMock::networkManager(PrivateBus& bus, const std::string& primaryType,
                                  const std::vector<std::pair<std::string, guint32>>& active) {
    constexpr const char* kName = "org.freedesktop.NetworkManager";
    DBusMock manager = fromTemplate(bus, "networkmanager", kName);
    if (!manager.running()) {
        return manager;
    }
    std::string error;
    // The template has no primary connection type; it is added as NetworkManager has it.
    if (!manager.mock("/org/freedesktop/NetworkManager", "AddProperty",
                      g_variant_new("(ssv)", kName, "PrimaryConnectionType",
                                    g_variant_new_string(primaryType.c_str())),
                      &error)) {
        manager.fail("PrimaryConnectionType", error);
        return manager;
    }
    for (size_t i = 0; i < active.size(); ++i) {
        // A stored connection of the type, then that connection active in the state.
        const std::string id = "link" + std::to_string(i);
        GUniquePtr<GVariant> stored =
            bus.call(kName, "/org/freedesktop/NetworkManager/Settings",
                     "org.freedesktop.NetworkManager.Settings", "AddConnection",
                     g_variant_new_parsed("({'connection': {'type': <%s>, 'id': <%s>}},)",
                                          active[i].first.c_str(), id.c_str()),
                     &error);
        if (!stored) {
            manager.fail("AddConnection", error);
            return manager;
        }
        // The & format borrows the string from stored, which therefore has to stay alive until the
        // next call's arguments are built.
        const char* settings = nullptr;
        g_variant_get(stored.get(), "(&o)", &settings);
        if (!manager.mock("/org/freedesktop", "AddActiveConnection",
                          g_variant_new("(@assssu)", g_variant_new_strv(nullptr, 0), settings, "/",
                                        id.c_str(), active[i].second),
                          &error)) {
            manager.fail("AddActiveConnection", error);
            return manager;
        }
    }
    return manager;
}

DBusMock DBusMock::feedbackd(PrivateBus& bus) {
    constexpr const char* kName = "org.sigxcpu.Feedback";
    DBusMock feedback = object(bus, kName, kFeedbackdPath, kName);
    std::string error;
    // The input signature has to match the format feedbackEvents unpacks. The call log grows with
    // each call, so its length serves as a fresh id.
    if (feedback.running() &&
        !feedback.addMethod(kFeedbackdPath, kName, "TriggerFeedback", "ssa{sv}i", "u",
                            "ret = len(self.call_log)", &error)) {
        feedback.fail("TriggerFeedback", error);
    }
    return feedback;
}

// Only marks the mock; its process and folder stay until the destructor.
void DBusMock::fail(const std::string& step, const std::string& reason) {
    running_ = false;
    error_ = step + ": " + reason;
}

DBusMock::DBusMock(PrivateBus& bus, std::string name, std::vector<std::string> arguments)
    : bus_(&bus), name_(std::move(name)) {
    if (!bus.up()) {
        error_ = "no bus: " + bus.error();
        return;
    }
    folder_ = makeFolder("tessera-dbusmock-XXXXXX", error_);
    if (folder_.empty()) {
        return;
    }
    // Every call the mock is given goes to its log as well, which the error shows.
    std::vector<std::string> command = {pythonInterpreter(), "-m",        "dbusmock",
                                        "--session",         "--logfile", folder_ + "/calls.log"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of command, which must not be changed or destroyed
    // before the spawn.
    std::vector<char*> argv;
    for (std::string& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    // Templates meant for the system bus see this bus there too.
    GUniqueStrv environment(g_get_environ());
    for (const char* variable : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        // g_environ_setenv consumes the array it is given and returns one that may have moved,
        // hence release and then reset. Only this copy changes, not the test's own environment.
        environment.reset(
            g_environ_setenv(environment.release(), variable, bus.address().c_str(), TRUE));
    }
    ChildSetup setup{folder_ + "/output.log"};
    GErrorOut failure;
    if (!g_spawn_async(nullptr, argv.data(), environment.get(), G_SPAWN_DO_NOT_REAP_CHILD,
                       setUpChild, &setup, &pid_, failure.out())) {
        error_ = std::string("dbusmock did not start: ") + failure.message();
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // Owning the name is the sign that the mock can be called. A child that has ended stops the
    // wait early; it is already reaped, so pid_ is zeroed to keep stop() from acting on a number
    // the system may reuse. On a timeout pid_ stays set and stop() ends the child.
    while (std::chrono::steady_clock::now() < deadline) {
        if (bus.hasOwner(name_)) {
            running_ = true;
            return;
        }
        if (childEnded(pid_)) {
            g_spawn_close_pid(pid_);
            pid_ = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "dbusmock did not take the name " + name_ + ": " + lastLines(folder_ + "/output.log");
}

// The process and folder must have one owner, or the destructor of the moved-from mock would end
// the child and delete the folder under the new one. The folder is exchanged because a plain move
// does not promise an empty string.
DBusMock::DBusMock(DBusMock&& other) noexcept
    : bus_(other.bus_),
      name_(std::move(other.name_)),
      folder_(std::exchange(other.folder_, {})),
      error_(std::move(other.error_)),
      pid_(std::exchange(other.pid_, 0)),
      running_(std::exchange(other.running_, false)) {}

DBusMock::~DBusMock() {
    stop();
}

// The child ends first, so it is not writing logs into a folder being removed.
void DBusMock::stop() {
    endChild(pid_);
    running_ = false;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
}

GUniquePtr<GVariant> DBusMock::mock(const std::string& path, const std::string& method,
                                    GVariant* parameters, std::string* error) const {
    return bus_->call(name_, path, kMockInterface, method, parameters, error);
}

bool DBusMock::addMethod(const std::string& path, const std::string& interface,
                         const std::string& method, const std::string& inSignature,
                         const std::string& outSignature, const std::string& code,
                         std::string* error) const {
    // AddMethod returns no values, but success still gives a non-null empty tuple, so the pointer
    // alone tells the outcome.
    return static_cast<bool>(
        mock(path, "AddMethod",
             g_variant_new("(sssss)", interface.c_str(), method.c_str(), inSignature.c_str(),
                           outSignature.c_str(), code.c_str()),
             error));
}

// Unwraps each logged call so that it can be read with the method's own signature: an entry
// holding the time and [<'a'>, <5>] becomes ('a', 5). A failed query gives an empty list, just as
// no calls would.
std::vector<GUniquePtr<GVariant>> DBusMock::calls(const std::string& path,
                                                  const std::string& method) const {
    std::vector<GUniquePtr<GVariant>> found;
    GUniquePtr<GVariant> reply = mock(path, "GetMethodCalls", g_variant_new("(s)", method.c_str()));
    if (!reply) {
        return found;
    }
    // a(tav): the time of each call and its arguments, each in a variant of its own.
    GUniquePtr<GVariant> list(g_variant_get_child_value(reply.get(), 0));
    for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
        GUniquePtr<GVariant> entry(g_variant_get_child_value(list.get(), i));
        GUniquePtr<GVariant> wrapped(g_variant_get_child_value(entry.get(), 1));
        std::vector<GVariant*> values;
        for (gsize j = 0; j < g_variant_n_children(wrapped.get()); ++j) {
            GUniquePtr<GVariant> boxed(g_variant_get_child_value(wrapped.get(), j));
            values.push_back(g_variant_get_variant(boxed.get()));
        }
        // g_variant_get_variant hands out a reference of its own and the tuple takes another, so
        // the loop below drops the first. Sinking turns the new tuple's floating reference into
        // one the pointer can own.
        found.emplace_back(g_variant_ref_sink(g_variant_new_tuple(values.data(), values.size())));
        for (GVariant* value : values) {
            g_variant_unref(value);
        }
    }
    return found;
}

std::vector<GUniquePtr<GVariant>> DBusMock::waitForCalls(const std::string& path,
                                                         const std::string& method, size_t count,
                                                         std::chrono::milliseconds limit) const {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The log is read before the time is checked, so even a limit of zero gives one look. Between
    // looks the context turns for about 50 ms, so the wait can run somewhat past the limit.
    while (true) {
        std::vector<GUniquePtr<GVariant>> found = calls(path, method);
        if (found.size() >= count || std::chrono::steady_clock::now() >= deadline) {
            return found;
        }
        // Turn the main context a while, so that calls this process makes go out.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (std::chrono::steady_clock::now() < until) {
            if (!g_main_context_iteration(nullptr, FALSE)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
}

std::vector<std::string> DBusMock::feedbackEvents() const {
    std::vector<std::string> events;
    for (const auto& call : calls(kFeedbackdPath, "TriggerFeedback")) {
        const char* app = nullptr;
        const char* event = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        g_variant_get(call.get(), "(&s&s@a{sv}i)", &app, &event, &hints, &timeout);
        // Stays empty when the hints carry no profile, and the entry then ends in a space. A
        // profile found is borrowed from hints, so the text is put together before hints is
        // released.
        const char* profile = "";
        g_variant_lookup(hints, "profile", "&s", &profile);
        events.push_back(std::string(app) + " " + event + " " + profile);
        g_variant_unref(hints);
    }
    return events;
}

}  // namespace tessera::testing
