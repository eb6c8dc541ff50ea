// Bridge throughput against the engine's own messaging, measured in one run:
//
//   bench bridge.rate   command round trips per second: a page issues a command, the
//                       plug-in answers with a callback, the callback issues the next;
//   bench bridge.raw    the same chain over a raw WebKit script message and a reply
//                       evaluated in the page;
//   bench bridge.ratio  rate / raw.
//
// Both chains run in alternating rounds in the same process, so load on the machine
// hits both alike; each figure is the median of its rounds.
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoundTrips = 1000;
constexpr int kRounds = 7;

// Stands in for uexLog: answers sendLog with a callback while the round lasts.
class EchoPlugin final : public EUExBase {
  public:
    static const MethodTable& methods() {
        static const MethodTable table =
            MethodTable::of<EchoPlugin>({{"sendLog", 0, &EchoPlugin::sendLog}});
        return table;
    }
    explicit EchoPlugin(PageChannel& page) : EUExBase(page, methods()) { mType = 24; }
    int remaining = 0;

    void sendLog(const std::string& value) {
        if (remaining > 0 && --remaining > 0) {
            jsSuccessWithName("uexLog.cbSendLog", kNoOpId, DataType::Text,
                              std::optional<std::string>(value));
        }
    }
};

struct RawChain {
    WebKitWebView* view = nullptr;
    int remaining = 0;
};

void onRawMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* chain = static_cast<RawChain*>(data);
    if (chain->remaining > 0 && --chain->remaining > 0) {
        std::string reply = "next(" + std::to_string(jsc_value_to_int32(value)) + ");";
        webkit_web_view_evaluate_javascript(chain->view, reply.c_str(), -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs one round: starts the chain and waits until it has made its round trips.
double timeRound(testing::PageHarness& harness, int& remaining,
                 const std::function<void()>& start) {
    remaining = kRoundTrips;
    auto begin = Clock::now();
    start();
    if (!harness.runUntil([&] { return remaining == 0; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "a chain stalled with %d round trips to go\n", remaining);
        return 0;
    }
    return kRoundTrips / std::chrono::duration<double>(Clock::now() - begin).count();
}

}  // namespace

int main() {
    testing::PageHarness harness;

    // The bridge page, in the harness's browser view.
    auto echoOwner = std::make_unique<EchoPlugin>(harness.view());
    EchoPlugin* echo = echoOwner.get();
    harness.view().meUExManager->replacePlugin("uexLog", std::move(echoOwner));
    auto bridgeUrl = harness.writePage("bridge.html", R"(<!doctype html><html><head>
        <meta charset="utf-8"></head><body><script>
        window.uexOnload = function () {
            uexLog.cbSendLog = function (opId, type, data) { uexLog.sendLog(Number(data) + 1); };
        };
        </script></body></html>)");
    if (!harness.loadAndWait(bridgeUrl)) {
        std::fprintf(stderr, "the bridge page did not load\n");
        return 1;
    }

    // The raw page, in a plain web view of the same process.
    RawChain raw;
    raw.view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(raw.view);
    webkit_user_content_manager_register_script_message_handler(manager, "raw", nullptr);
    g_signal_connect(manager, "script-message-received::raw", G_CALLBACK(onRawMessage), &raw);
    GtkWidget* rawWindow = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(rawWindow), GTK_WIDGET(raw.view));
    gtk_window_present(GTK_WINDOW(rawWindow));
    auto rawUrl = harness.writePage("raw.html", R"(<!doctype html><html><body><script>
        function next(n) { window.webkit.messageHandlers.raw.postMessage(n + 1); }
        </script></body></html>)");
    webkit_web_view_load_uri(raw.view, rawUrl.c_str());
    harness.runUntil([&] { return !webkit_web_view_is_loading(raw.view); },
                     std::chrono::seconds(30));

    std::vector<double> rawRates;
    std::vector<double> bridgeRates;
    for (int round = 0; round <= kRounds; ++round) {
        double r = timeRound(harness, raw.remaining, [&] {
            webkit_web_view_evaluate_javascript(raw.view, "next(0);", -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
        });
        double b = timeRound(harness, echo->remaining,
                             [&] { harness.view().evaluateScript("uexLog.sendLog(0);"); });
        if (r <= 0 || b <= 0) {
            return 1;
        }
        if (round > 0) {  // the first round warms both up
            rawRates.push_back(r);
            bridgeRates.push_back(b);
        }
    }
    g_signal_handlers_disconnect_by_data(manager, &raw);
    gtk_window_destroy(GTK_WINDOW(rawWindow));
    g_object_unref(raw.view);

    double rate = median(bridgeRates);
    double rawRate = median(rawRates);
    std::printf("bench bridge.rate %.0f cmd/s\n", rate);
    std::printf("bench bridge.raw %.0f msg/s\n", rawRate);
    std::printf("bench bridge.ratio %.2f ratio\n", rate / rawRate);
    return 0;
}
