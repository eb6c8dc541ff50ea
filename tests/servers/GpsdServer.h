/*
 * Runs a gpsd child process for a test and plays the GPS receiver that feeds it. The constructor
 * only picks two loopback ports; start() launches the daemon on them and polls accepts() until a
 * TCP connection succeeds. From then on sendFix() builds checksummed sentences and sends them as
 * UDP datagrams to the daemon's device port, while clients connect to address(). start() fills
 * pid_ and stop() clears it, so stopping twice does no harm.
 */
#pragma once

#include <gio/gio.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "EndChild.h"

namespace tessera::testing {

// A real gpsd on loopback ports, started in the foreground (-N) without waiting for
// clients (-n), whose one device is a UDP port the test feeds NMEA sentences to; stopped
// with the object.
class GpsdServer {
  public:
    GpsdServer()
        : port_(freePort(G_SOCKET_TYPE_STREAM)), nmeaPort_(freePort(G_SOCKET_TYPE_DATAGRAM)) {}
    ~GpsdServer() { stop(); }
    // A copy would hold the same pid_, and both destructors would try to end the one child.
    GpsdServer(const GpsdServer&) = delete;
    GpsdServer& operator=(const GpsdServer&) = delete;

    // /usr/sbin is tried as well because an ordinary user's PATH often lacks it; start() falls
    // back to the same path.
    static bool available() {
        char* path = g_find_program_in_path("gpsd");
        if (!path && g_file_test("/usr/sbin/gpsd", G_FILE_TEST_IS_EXECUTABLE)) {
            path = g_strdup("/usr/sbin/gpsd");
        }
        const bool found = path != nullptr;
        g_free(path);
        return found;
    }

    // "127.0.0.1:PORT", the setting gpsd.address.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Starts gpsd and waits until it accepts connections.
    bool start() {
        char* program = g_find_program_in_path("gpsd");
        std::string gpsd = program ? program : "/usr/sbin/gpsd";
        g_free(program);
        std::vector<std::string> args = {gpsd,
                                         "-N",
                                         "-n",
                                         "-S",
                                         std::to_string(port_),
                                         "udp://127.0.0.1:" + std::to_string(nmeaPort_)};
        // argv borrows the strings' own buffers, so args must stay alive and unchanged until the
        // spawn call returns.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the child itself, and endChild() could
        // not wait for it by pid_.
        if (!g_spawn_async(
                nullptr, argv.data(), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                         G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, &pid_, nullptr)) {
            return false;
        }
        // 200 tries with 25 ms pauses give the daemon about five seconds.
        for (int i = 0; i < 200; ++i) {
            if (accepts()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // pid_ still holds the child here, so stop() or the destructor ends it.
        return false;
    }

    void stop() { endChild(pid_); }

    // Sends one fix at the position as an RMC and a GGA sentence.
    void sendFix(double latitude, double longitude) const {
        // The sign only picks the letter, since degreesAndMinutes() drops it: latitude -33.5
        // becomes "3330.0000,S".
        const std::string lat = degreesAndMinutes(latitude, 2) + (latitude < 0 ? ",S" : ",N");
        const std::string lon = degreesAndMinutes(longitude, 3) + (longitude < 0 ? ",W" : ",E");
        send(sentence("GPRMC,150405.00,A," + lat + "," + lon + ",0.0,0.0,020127,,,A"));
        send(sentence("GPGGA,150405.00," + lat + "," + lon + ",1,08,1.0,44.0,M,0.0,M,,"));
    }

  private:
    // NMEA writes degrees and minutes without a separator, so both parts need fixed widths:
    // 13.0875 with three degree digits gives 13 and 0.0875 * 60 = 5.25, hence "01305.2500".
    static std::string degreesAndMinutes(double value, int degreeDigits) {
        value = std::fabs(value);
        const int degrees = static_cast<int>(value);
        char text[32];
        std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, degrees,
                      (value - degrees) * 60);
        return text;
    }

    // The checksum is the XOR of the characters between "$" and "*", as two hex digits: the body
    // "AB" gives 0x41 ^ 0x42 = 0x03 and so "$AB*03" with the line end.
    static std::string sentence(const std::string& body) {
        unsigned sum = 0;
        for (char c : body) {
            sum ^= static_cast<unsigned char>(c);
        }
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        return "$" + body + tail;
    }

    void send(const std::string& text) const {
        GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM,
                                       G_SOCKET_PROTOCOL_UDP, nullptr);
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* target = g_inet_socket_address_new(loopback, nmeaPort_);
        g_socket_send_to(socket, target, text.data(), text.size(), nullptr, nullptr);
        g_object_unref(target);
        g_object_unref(loopback);
        g_socket_close(socket, nullptr);
        g_object_unref(socket);
    }

    // The port inside address() takes precedence over the default port argument, which is why that
    // can be 0.
    bool accepts() const {
        GSocketClient* client = g_socket_client_new();
        GSocketConnection* connection =
            g_socket_client_connect_to_host(client, address().c_str(), 0, nullptr, nullptr);
        const bool accepted = connection != nullptr;
        if (connection) {
            g_object_unref(connection);
        }
        g_object_unref(client);
        return accepted;
    }

    // Binding to port 0 lets the kernel choose a free port; it is read back and the socket closed
    // so that gpsd can bind it.
    static uint16_t freePort(GSocketType type) {
        GSocket* socket =
            g_socket_new(G_SOCKET_FAMILY_IPV4, type, G_SOCKET_PROTOCOL_DEFAULT, nullptr);
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
        g_socket_bind(socket, any, FALSE, nullptr);
        GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
        const uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        g_object_unref(any);
        g_object_unref(loopback);
        g_socket_close(socket, nullptr);
        g_object_unref(socket);
        return port;
    }

    uint16_t port_;
    uint16_t nmeaPort_;
    // 0 means no child, and endChild() returns at once on it.
    GPid pid_ = 0;
};

}  // namespace tessera::testing
