// Page sockets against raw GIO, measured in one run:
//
//   bench socket.ratio  1,000 sequential TCP echo round trips from a page (uexSocketMgr:
//                       sendData, the echo, onData, the next sendData) against the same
//                       round trips of a raw blocking GIO client: raw time / page time.
//                       It follows the bridge's cost per round trip.
#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../tests/servers/LoopbackPeers.h"
#include "PageHarness.h"
#include "RunUntil.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

// Times the same ping exchange twice and prints one quotient. The raw client runs first against
// its own echo peer, then a generated page connects to a second peer and is started by a separate
// script call once connected. Both sides send the next ping only after an answer, so kRoundTrips
// sets the length of both loops, and the two times can be divided directly.
constexpr int kRoundTrips = 1000;

}  // namespace

int main() {
    testing::PageHarness harness;
    testing::TcpPeer pageEcho(/*echo=*/true);
    testing::TcpPeer rawEcho(/*echo=*/true);

    // Stays 0 when the raw client cannot connect, which the check before the final print turns
    // into a failed run.
    double rawSeconds = 0;
    testing::runOnWorker([&] {
        GSocketClient* client = g_socket_client_new();
        GSocketConnection* connection =
            g_socket_client_connect_to_host(client, "127.0.0.1", rawEcho.port(), nullptr, nullptr);
        if (!connection) {
            g_object_unref(client);
            return;
        }
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
        char buffer[256];
        auto begin = Clock::now();
        for (int i = 0; i < kRoundTrips; ++i) {
            std::string text = "ping " + std::to_string(i);
            g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr);
            size_t got = 0;
            // TCP keeps no message boundaries, so one echo may arrive in pieces; bytes are added
            // up until the whole ping is back.
            while (got < text.size()) {
                gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
                if (n <= 0) {
                    break;
                }
                got += static_cast<size_t>(n);
            }
        }
        rawSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        g_object_unref(connection);
        g_object_unref(client);
    });

    // The raw string is broken twice to splice in the round count and the port. go() sends ping 0
    // and each onData sends the next number, so the 1000th call finds count at 1000 and stores the
    // elapsed time instead of sending.
    auto url = harness.writePage("sockets.html", R"(<!doctype html><html><head>
        <meta charset="utf-8"></head><body><script>
        var count = 0, started = 0;
        window.done = -1;
        window.uexOnload = function () {
            uexSocketMgr.onData = function (id, text) {
                count += 1;
                if (count < )" + std::to_string(kRoundTrips) +
                                                     R"() {
                    uexSocketMgr.sendData('1', 'ping ' + count);
                } else {
                    window.done = performance.now() - started;
                }
            };
            uexSocketMgr.createTCPSocket('1');
            uexSocketMgr.setInetAddressAndPort('1', '127.0.0.1', ')" +
                                                     std::to_string(pageEcho.port()) + R"(');
        };
        window.go = function () { started = performance.now(); uexSocketMgr.sendData('1', 'ping 0'); };
        </script></body></html>)");
    if (!harness.loadAndWait(url) || !harness.runUntil([&] { return pageEcho.connected(); })) {
        std::fprintf(stderr, "the socket page did not connect\n");
        return 1;
    }
    // Starting only now keeps page loading and connecting out of the page's time.
    harness.view().evaluateScript("go();");
    std::string last = "ping " + std::to_string(kRoundTrips - 1);
    if (!harness.runUntil([&] { return pageEcho.received().ends_with(last); },
                          std::chrono::seconds(120))) {
        std::fprintf(stderr, "the page's round trips stalled\n");
        return 1;
    }
    double pageMs = 0;
    // The peer having the last ping does not mean its echo has reached the page, so window.done is
    // polled as well.
    harness.runUntil([&] {
        pageMs = std::stod(
            "0" + harness.view().stringByEvaluatingJavaScriptFromString("String(window.done)"));
        return pageMs > 0;
    });
    if (pageMs <= 0 || rawSeconds <= 0) {
        std::fprintf(stderr, "socket.ratio: no figure\n");
        return 1;
    }
    // Page time is in milliseconds, raw time in seconds: 0.05 s raw against 200 ms gives 0.25, and
    // a faster bridge raises the figure.
    std::printf("bench socket.ratio %.2f ratio\n", rawSeconds / (pageMs / 1000.0));
    return 0;
}
