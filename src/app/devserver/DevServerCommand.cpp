/*
 * Turns the command line into server options, starts the server and then blocks in a GLib main
 * loop until SIGINT or SIGTERM. What belongs in Options, such as the port and the digest texts, is
 * collected before the start; the log callback, installation id, update offers and failure mode
 * are applied to the started object. Those late settings still reach the first request, because
 * requests are dispatched by the main loop, which runs last. The exit status is 0 after help or a
 * normal stop, 1 when the server cannot start and 2 for refused arguments.
 */
#include "app/devserver/DevServerCommand.h"

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/devserver/DevPlatformServer.h"
#include "util/GLibPtr.h"
#include "util/Settings.h"

namespace tessera {

namespace {

constexpr const char* kUsage =
    "Usage: tessera dev-server [--port N] [--host ADDRESS] [--settings FILE]\n"
    "                          [--tessera-id ID] [--update APPID=VERSION[,URL[,SIZE[,NAME]]]]\n"
    "                          [--fail MODE] [--slow-ms N]\n"
    "\n"
    "Runs a platform server for development on this machine until interrupted (Ctrl+C).\n"
    "Point a bundle at it with the setting \"platformServer.address\" (the address it\n"
    "prints) and watch the installation registration, the widget registrations and the\n"
    "start reports arrive, one line each. It also answers update checks at /update.\n"
    "\n"
    "  --port N          the port to listen on (default 8950; 0 picks a free one)\n"
    "  --host ADDRESS    the IP address to listen on (default 127.0.0.1)\n"
    "  --settings FILE   check each widget registration's md5Code with the digest\n"
    "                    texts of this settings file (wrong ones get HTTP 403)\n"
    "  --tessera-id ID   hand out this installation id (default T000001, T000002, ...)\n"
    "  --update APPID=VERSION[,URL[,SIZE[,NAME]]]\n"
    "                    offer VERSION to every other version of APPID; repeatable\n"
    "  --fail MODE       misbehave on every request: 500, slow, not-xml,\n"
    "                    not-utf8, empty, huge (10 MiB), close (drop the connection)\n"
    "  --slow-ms N       how long 'slow' holds each answer back (default 5000)\n"
    "  --help            show this text\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessera dev-server: %s (see tessera dev-server --help)\n",
                 message.c_str());
    return 2;
}

// Accepts digits alone, so a sign, a space or a suffix gives nullopt, as does empty text. The
// limit is tested after each digit, which ends long input before the value can overflow: with max
// 65535, "65536" is still accepted at 6553 and refused at its fifth digit.
std::optional<long> parseNumber(std::string_view text, long max) {
    if (text.empty()) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > max) {
            return std::nullopt;
        }
    }
    return value;
}

// APPID=VERSION[,URL[,SIZE[,NAME]]]
bool parseUpdate(const std::string& text, std::string& appId, soup::UpdateOffer& offer) {
    // Only the first '=' separates, so a later one, as in a URL's query, stays in the offer.
    // "=1.0" and "app=" are refused.
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        return false;
    }
    appId = text.substr(0, equals);
    GUniquePtr<char*> parts(g_strsplit(text.c_str() + equals + 1, ",", 4));
    std::string* fields[] = {&offer.version, &offer.fileUrl, &offer.fileSize, &offer.fileName};
    for (int i = 0; i < 4 && parts.get()[i]; ++i) {
        *fields[i] = parts.get()[i];
    }
    // For "app=2.0" the name becomes app-2.0.zip.
    if (offer.fileName.empty()) {
        offer.fileName = appId + "-" + offer.version + ".zip";
    }
    // "app=,URL" passes the check on '=' but has an empty version, so it is refused here.
    return !offer.version.empty();
}

}  // namespace

int runDevServerCommand(int argc, char** argv) {
    soup::DevPlatformServer::Options options;
    options.port = 8950;
    std::optional<std::string> tesseraId;
    std::vector<std::pair<std::string, soup::UpdateOffer>> updates;
    soup::ServerFailure failure = soup::ServerFailure::None;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Help is tested first because it is the one option without a value. From here on
        // arguments are taken in pairs, so a last argument standing alone is an error whatever it
        // is: "--port" lacks its value, "foo" is unexpected.
        if (i + 1 >= argc) {
            return usageError(arg.starts_with("-") ? "missing value of " + std::string(arg)
                                                   : "unexpected argument " + std::string(arg));
        }
        std::string value = argv[++i];
        if (arg == "--port") {
            auto port = parseNumber(value, 65535);
            if (!port) {
                return usageError("not a port number: " + value);
            }
            options.port = static_cast<uint16_t>(*port);
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--settings") {
            auto settings = Settings::fromFile(value);
            if (!settings) {
                return usageError(settings.error());
            }
            auto texts = settings->digestTexts();
            if (!texts) {
                return usageError(texts.error());
            }
            options.digestTexts = *texts;
        } else if (arg == "--tessera-id") {
            tesseraId = value;
        } else if (arg == "--update") {
            std::string appId;
            soup::UpdateOffer offer;
            if (!parseUpdate(value, appId, offer)) {
                return usageError("not APPID=VERSION[,URL[,SIZE[,NAME]]]: " + value);
            }
            updates.emplace_back(appId, offer);
        } else if (arg == "--fail") {
            auto mode = soup::serverFailureFromName(value);
            if (!mode) {
                return usageError("unknown failure mode " + value);
            }
            failure = *mode;
        } else if (arg == "--slow-ms") {
            auto ms = parseNumber(value, 3600 * 1000);
            if (!ms) {
                return usageError("not a number of milliseconds: " + value);
            }
            options.slowDelay = std::chrono::milliseconds(*ms);
        } else {
            return usageError("unknown option " + std::string(arg));
        }
    }

    // The options are passed as a copy, so digestTexts can still be read for the messages below.
    auto server = soup::DevPlatformServer::start(options);
    if (!server) {
        std::fprintf(stderr, "tessera dev-server: %s\n", server.error().c_str());
        return 1;
    }
    soup::DevPlatformServer& dev = **server;
    dev.log = [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        // Output to a pipe or file is usually buffered in blocks; the flush makes each request
        // line appear as it happens.
        std::fflush(stdout);
    };
    if (tesseraId) {
        dev.setTesseraId(*tesseraId);
    }
    for (const auto& [appId, offer] : updates) {
        dev.setUpdate(appId, offer);
    }
    if (failure == soup::ServerFailure::Refuse) {
        std::fprintf(stderr,
                     "tessera dev-server: 'refuse' means not running; start nothing instead\n");
        return 2;
    }
    // The default count of -1 keeps the mode for every request until it is changed.
    dev.setFailure(failure);

    std::printf("tessera dev-server listening on %s\n", dev.address().c_str());
    std::printf("set \"platformServer.address\": \"%s\" in the bundle's settings\n",
                dev.address().c_str());
    std::printf("update checks: %s/update (an updateUrl in config.xml)\n", dev.address().c_str());
    if (!options.digestTexts) {
        std::printf("md5Code is not checked (no --settings)\n");
    }
    if (failure != soup::ServerFailure::None) {
        std::printf("failing every request: %s\n", soup::serverFailureName(failure));
    }
    // The loop below blocks, so without this flush a reader on a pipe might not see the address
    // until much later.
    std::fflush(stdout);

    GUniquePtr<GMainLoop> loop(g_main_loop_new(nullptr, FALSE));
    // GLib calls this from the main loop and not inside the signal handler itself, so ordinary
    // GLib calls are allowed here.
    auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        // Keeping the source installed leaves both ids valid for the g_source_remove calls after
        // the loop.
        return G_SOURCE_CONTINUE;
    };
    guint interrupt = g_unix_signal_add(SIGINT, quit, loop.get());
    guint terminate = g_unix_signal_add(SIGTERM, quit, loop.get());
    g_main_loop_run(loop.get());
    // Both sources hold a bare pointer to the loop, so they are removed before it is released at
    // the end of the function.
    g_source_remove(interrupt);
    g_source_remove(terminate);
    std::printf("tessera dev-server stopped\n");
    return 0;
}

}  // namespace tessera
