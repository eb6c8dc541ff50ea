/*
 * Sets up and runs a private prosody for a test, with all its files in one temporary folder. The
 * constructor does the preparation in order: folder, port, certificate for the modern kind, then
 * the configuration that names them all. addUser() and start() both pass that configuration to
 * prosody's programs, so accounts land in the data folder the server reads. start() returns once
 * the port takes connections, and the destructor ends the process before it deletes the folder.
 */
#pragma once

#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "EndChild.h"

namespace tessera::testing {

// A real prosody on a loopback port, started in the foreground with a configuration of
// its own in a temporary folder (no server-to-server, no HTTP, accounts made with
// prosodyctl), and stopped with the object. Legacy servers accept the digest login of
// the test module in tests/servers/prosody; stock ones offer what prosody itself offers
// (its plain-text legacy login listing the fields it wants); modern ones require STARTTLS
// with a certificate for "localhost" that the server makes and SCRAM logins.
class ProsodyServer {
  public:
    // The kind decides the authentication backend, the modules and whether encryption is required,
    // all in writeConfig(); it is fixed for the object's life.
    enum class Kind { LegacyDigest, LegacyStock, Modern };
    static constexpr const char* kDomain = "localhost";

    explicit ProsodyServer(Kind kind) : kind_(kind) {
        char* dir = g_dir_make_tmp("tessera-prosody-XXXXXX", nullptr);
        dir_ = dir;
        g_free(dir);
        std::filesystem::create_directories(dir_ + "/data");
        // The port and, for a modern server, the certificate come before writeConfig(), which
        // writes the port number and the certificate's paths into the file.
        port_ = freePort();
        if (kind_ == Kind::Modern) {
            makeCertificate();
        }
        writeConfig();
    }

    ~ProsodyServer() {
        // The server keeps its data, log and pid file in dir_, so it must be gone before the
        // folder is removed. The error_code overload keeps a failed removal from throwing out of
        // the destructor.
        stop();
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    static bool available() {
        char* path = g_find_program_in_path("prosody");
        g_free(path);
        return path != nullptr;
    }

    uint16_t port() const { return port_; }
    const std::string& folder() const { return dir_; }
    // The certificate a modern server shows (its own CA).
    std::string certificate() const { return dir_ + "/localhost.crt"; }

    // Registers on the host "localhost", the one VirtualHost of the configuration; true only when
    // prosodyctl exits with status 0.
    bool addUser(const std::string& user, const std::string& password) {
        std::string command = "prosodyctl --config '" + config() + "' register '" + user +
                              "' localhost '" + password + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Starts the server and waits until it takes connections.
    bool start() {
        // -F keeps prosody in the foreground, so the spawned pid is the server itself and stop()
        // can signal and reap it.
        std::vector<std::string> args = {"prosody", "--config", config(), "-F"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        GError* error = nullptr;
        std::string log = dir_ + "/stdout.log";
        // O_TRUNC starts the log afresh, so it holds the output of the latest start() only.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A captureless lambda is needed for the C callback, so the descriptor travels through the
        // user data pointer.
        struct Setup {
            int fd;
        } setup{fd};
        if (!g_spawn_async(
                nullptr, argv.data(), nullptr,
                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                [](gpointer data) {
                    // Runs in the child between fork and exec: standard output and standard error
                    // both go to the log file.
                    int out = static_cast<Setup*>(data)->fd;
                    dup2(out, 1);
                    dup2(out, 2);
                },
                &setup, &pid_, &error)) {
            g_clear_error(&error);
            ::close(fd);
            return false;
        }
        ::close(fd);
        // The steady clock keeps the 15 second limit independent of changes to the system time. It
        // is checked between attempts, which are 50 ms apart.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (accepts()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The child may still be running after a timeout; pid_ keeps it for stop() or the
        // destructor.
        return false;
    }

    void stop() { endChild(pid_); }

  private:
    std::string config() const { return dir_ + "/prosody.cfg.lua"; }

    // Asks the kernel for a port by binding to port 0, reads the number back and closes the socket
    // so that prosody can bind it.
    static uint16_t freePort() {
        GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr);
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
        g_socket_bind(socket, any, FALSE, nullptr);
        GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
        uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        g_object_unref(any);
        g_object_unref(loopback);
        g_socket_close(socket, nullptr);
        g_object_unref(socket);
        return port;
    }

    // A completed TCP connect is enough; no XMPP is spoken, and dropping the last reference closes
    // the connection.
    bool accepts() const {
        GSocketClient* client = g_socket_client_new();
        GSocketConnection* connection =
            g_socket_client_connect_to_host(client, "127.0.0.1", port_, nullptr, nullptr);
        bool ok = connection != nullptr;
        if (connection) {
            g_object_unref(connection);
        }
        g_object_unref(client);
        return ok;
    }

    // Makes a self-signed certificate, so a client can trust it as its own CA. The key has no
    // passphrase (-nodes) because nobody is there to type one, and the name is also given as
    // subjectAltName, where TLS clients look for it.
    void makeCertificate() {
        std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost -keyout '" +
            dir_ + "/localhost.key' -out '" + dir_ + "/localhost.crt' >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }

    void writeConfig() const {
        std::ofstream out(config());
        out << "run_as_root = true\n"
            << "pidfile = \"" << dir_ << "/prosody.pid\"\n"
            << "data_path = \"" << dir_ << "/data\"\n"
            << "certificates = \"" << dir_ << "\"\n"
            << "plugin_paths = { \"" << TESSERA_SOURCE_DIR << "/tests/servers/prosody\" }\n"
            << "modules_disabled = { \"s2s\"; \"offline\" }\n"
            << "c2s_ports = { " << port_ << " }\n"
            << "c2s_interfaces = { \"127.0.0.1\" }\n"
            << "c2s_direct_tls_ports = { }\n"
            << "legacy_ssl_ports = { }\n"
            << "s2s_ports = { }\n"
            << "storage = \"internal\"\n"
            << "log = { info = \"" << dir_ << "/prosody.log\" }\n";
        switch (kind_) {
            case Kind::LegacyDigest:
                // A digest login is checked against the password itself, so the accounts are
                // stored in plain form.
                out << "authentication = \"internal_plain\"\n"
                    << "modules_enabled = { \"roster\"; \"ping\"; \"legacy_digest_auth\" }\n"
                    << "c2s_require_encryption = false\n";
                break;
            case Kind::LegacyStock:
                // Prosody refuses plain-text logins on an unencrypted stream unless
                // allow_unencrypted_plain_auth is set as well.
                out << "authentication = \"internal_plain\"\n"
                    << "modules_enabled = { \"roster\"; \"ping\"; \"legacyauth\" }\n"
                    << "c2s_require_encryption = false\n"
                    << "allow_unencrypted_plain_auth = true\n";
                break;
            case Kind::Modern:
                // Hashed storage keeps SCRAM credentials instead of the password, and a client has
                // to finish STARTTLS before it may log in.
                out << "authentication = \"internal_hashed\"\n"
                    << "modules_enabled = { \"roster\"; \"ping\"; \"saslauth\"; \"tls\" }\n"
                    << "c2s_require_encryption = true\n";
                break;
        }
        out << "VirtualHost \"localhost\"\n";
        if (kind_ == Kind::Modern) {
            out << "  ssl = { certificate = \"" << dir_ << "/localhost.crt\"; key = \"" << dir_
                << "/localhost.key\" }\n";
        }
    }

    Kind kind_;
    std::string dir_;
    uint16_t port_ = 0;
    // 0 until start() succeeds in spawning, and again after stop().
    GPid pid_ = 0;
};

}  // namespace tessera::testing
