// The IM client against prosody, measured in one run:
//
//   bench xmpp.ratio     500 sequential chat round trips (A to an echoing B and back)
//                        with the client, against the same stanzas sent by a raw GIO
//                        socket client: raw time / client time (1.0 means as fast);
//   bench xmpp.file.rss  peak growth of the resident memory, in MB, while the client
//                        sends a 16 MiB file to B (both in this process).
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "../tests/servers/ProsodyServer.h"
#include "RunUntil.h"
#include "plugins/im/LibJabber.h"
#include "plugins/im/dataPackage.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoundTrips = 500;
constexpr int kRounds = 5;

class Client : public JabberDelegate {
  public:
    explicit Client(bool echo)
        : jabber(*this, {ImProtocol::Legacy, "localhost", std::nullopt}), echo_(echo) {}
    void jabberLoginSuccess() override { loggedIn = true; }
    void jabberLoginFailure() override { failed = true; }
    void jabberSendFileSuccess() override { fileDone = true; }
    void jabberSendFileFailed() override { fileDone = failed = true; }
    void jabberReceiveFileCallback(const std::string&, long long, const std::string&) override {
        offered = true;
    }
    void jabberReceiveFileSuccess() override { received = true; }
    void jabberReceiveFileFailed() override { received = failed = true; }
    void jabberReceiveMessageCallback(const std::string& message,
                                      const std::string& from) override {
        ++messages;
        if (echo_) {
            jabber.jabberSendMessage(message, from.substr(0, from.find('@')));
        } else if (onMessage) {
            onMessage();
        }
    }
    LibJabber jabber;
    bool loggedIn = false, failed = false, fileDone = false, offered = false, received = false;
    int messages = 0;
    std::function<void()> onMessage;

  private:
    bool echo_;
};

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// The raw baseline: blocking reads and writes of the very stanzas the client sends.
class RawClient {
  public:
    explicit RawClient(uint16_t port) {
        client_ = g_socket_client_new();
        connection_ = g_socket_client_connect_to_host(client_, "127.0.0.1", port, nullptr, nullptr);
    }
    ~RawClient() {
        if (connection_) {
            g_object_unref(connection_);
        }
        g_object_unref(client_);
    }
    void send(const std::string& text) {
        g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection_)),
                                  text.data(), text.size(), nullptr, nullptr, nullptr);
    }
    // Reads until the marker has arrived and drops everything up to it.
    bool await(const std::string& marker) {
        char chunk[65536];
        while (buffer_.find(marker) == std::string::npos) {
            gssize n = g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection_)),
                                           chunk, sizeof chunk, nullptr, nullptr);
            if (n <= 0) {
                return false;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        lastRead_ = buffer_;
        buffer_.erase(0, buffer_.find(marker) + marker.size());
        return true;
    }
    bool login(const std::string& user, const std::string& password) {
        dataPackage package("localhost");
        send(package.getStreamInitPackage("localhost"));
        if (!await("</stream:features>")) {
            return false;
        }
        // A copy: the next read replaces the text the match points into.
        std::smatch match;
        if (!std::regex_search(lastRead_, match, std::regex("id='([^']+)'"))) {
            return false;
        }
        std::string streamId = match[1];
        send(package.getPreLoginPackage(user, 1));
        if (!await("</iq>")) {
            return false;
        }
        send(package.getLoginPackage(LibJabber::loginDigest(streamId, password), user, 2));
        // The answer's start tag: a result logs in, an error does not.
        if (!await("id='2'")) {
            return false;
        }
        std::string tag = lastRead_.substr(lastRead_.rfind("<iq", lastRead_.find("id='2'")));
        if (!await(">")) {
            return false;
        }
        tag += lastRead_.substr(0, lastRead_.find('>') + 1);
        if (tag.find("type='result'") == std::string::npos) {
            std::fprintf(stderr, "bench_xmpp: the raw client's login failed: %s\n", tag.c_str());
            return false;
        }
        send(dataPackage::getPresencePackage());
        return true;
    }
    // Waits for the echo of a chat message; an error bounced by the server is no echo.
    bool awaitEcho() {
        if (!await("</message>")) {
            return false;
        }
        size_t end = lastRead_.find("</message>");
        size_t start = lastRead_.rfind("<message", end);
        return start != std::string::npos &&
               lastRead_.substr(start, end - start).find("type='error'") == std::string::npos;
    }

  private:
    GSocketClient* client_ = nullptr;
    GSocketConnection* connection_ = nullptr;
    std::string buffer_;
    std::string lastRead_;
};

}  // namespace

int main() {
    testing::ProsodyServer server(testing::ProsodyServer::Kind::LegacyDigest);
    for (const char* user : {"a", "b", "r"}) {
        server.addUser(user, std::string(user) + "-password");
    }
    if (!server.start()) {
        std::fprintf(stderr, "prosody did not start\n");
        return 1;
    }
    Client b(/*echo=*/true);
    b.jabber.jabberLogin("b", "b-password", "localhost", server.port());
    Client a(/*echo=*/false);
    a.jabber.jabberLogin("a", "a-password", "localhost", server.port());
    if (!testing::runLoopUntil([&] { return a.loggedIn && b.loggedIn; })) {
        std::fprintf(stderr, "the clients did not log in\n");
        return 1;
    }
    // B's presence must reach the server before messages to B's bare address can.
    testing::runLoopFor(std::chrono::milliseconds(300));

    // The raw client runs on a worker while B answers on the main loop. The two chains
    // take turns in rounds, so changing load on the machine hits both alike.
    std::unique_ptr<RawClient> raw;
    bool rawOk = false;
    testing::runOnWorker([&] {
        raw = std::make_unique<RawClient>(server.port());
        rawOk = raw->login("r", "r-password");
    });
    dataPackage package("localhost");
    double rawSeconds = 0;
    double clientSeconds = 0;
    bool clientOk = true;
    int sent = 0;
    int target = 0;
    a.onMessage = [&] {
        if (sent < target) {
            a.jabber.jabberSendMessage("round trip " + std::to_string(sent++), "b");
        }
    };
    for (int round = 0; round < kRounds && rawOk && clientOk; ++round) {
        testing::runOnWorker(
            [&] {
                auto begin = Clock::now();
                for (int i = 0; i < kRoundTrips / kRounds && rawOk; ++i) {
                    raw->send(package.getSendMessagePackage("b", "round trip " + std::to_string(i),
                                                            round * 1000 + i + 1));
                    rawOk = raw->awaitEcho();
                }
                rawSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
            },
            std::chrono::seconds(120));

        target += kRoundTrips / kRounds;
        auto begin = Clock::now();
        a.jabber.jabberSendMessage("round trip " + std::to_string(sent++), "b");
        clientOk =
            testing::runLoopUntil([&] { return a.messages == target; }, std::chrono::seconds(120));
        clientSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    if (rawOk && clientOk) {
        std::fprintf(stderr, "bench_xmpp: %d round trips: raw %.3f s, client %.3f s\n", kRoundTrips,
                     rawSeconds, clientSeconds);
        std::printf("bench xmpp.ratio %.2f ratio\n", rawSeconds / clientSeconds);
    } else {
        std::fprintf(stderr, "xmpp.ratio: a chain stalled\n");
    }

    // 16 MiB from A to B, sampling the resident size while it travels.
    std::string folder = server.folder();
    {
        std::ofstream out(folder + "/big.bin", std::ios::binary);
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 16; ++i) {
            out << block;
        }
    }
    long before = residentKb();
    long peak = before;
    a.jabber.jabberSendFile(folder + "/big.bin", "b@localhost/vorn");
    testing::runLoopUntil([&] { return b.offered; });
    b.jabber.jabberAcceptReceiveFile(folder + "/big-in.bin");
    GSource* sampler = g_timeout_source_new(20);
    g_source_set_callback(
        sampler,
        [](gpointer data) -> gboolean {
            long* top = static_cast<long*>(data);
            *top = std::max(*top, residentKb());
            return G_SOURCE_CONTINUE;
        },
        &peak, nullptr);
    g_source_attach(sampler, nullptr);
    bool fileOk =
        testing::runLoopUntil([&] { return a.fileDone && b.received; }, std::chrono::seconds(300));
    g_source_destroy(sampler);
    g_source_unref(sampler);
    peak = std::max(peak, residentKb());
    if (fileOk && !a.failed && !b.failed) {
        std::printf("bench xmpp.file.rss %.1f MB\n", (peak - before) / 1024.0);
    } else {
        std::fprintf(stderr, "xmpp.file.rss: the transfer failed\n");
        return 1;
    }
    return rawOk && clientOk ? 0 : 1;
}
