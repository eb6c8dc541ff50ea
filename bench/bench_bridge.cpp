// Bridge throughput and latency against the engine's own messaging, measured in one run:
//
//   bench bridge.rate           command round trips per second: a page issues a command,
//                               the plug-in answers with a callback, the callback issues
//                               the next;
//   bench bridge.raw            the same chain over a raw WebKit script message and a reply
//                               evaluated in the page;
//   bench bridge.ratio          rate / raw;
//   bench bridge.latency.ratio  the median time of one command's round trip, each issued
//                               from a task of its own once the last has been answered, /
//                               the median round trip of a raw script message answered
//                               through its reply;
//   bench bridge.burst.ratio    1,000 raw messages issued in one task until all 1,000
//                               replies have arrived / 1,000 commands issued in one task
//                               until their 1,000 callbacks have arrived (time over time,
//                               so above 1 the bridge is faster);
//   bench bridge.payload.ratio  a raw message carrying a 3 MB text (ASCII and Chinese)
//                               until its reply / the same text written with
//                               uexFileMgr.writeFile until the answer that follows it;
//   bench bridge.latency.raw_eval  a raw message answered by evaluating a statement, one
//                               trip at a time: against bridge.latency.raw, what answering
//                               through the message's reply saves a single trip;
//   bench bridge.part.*         where one command's round trip goes (microseconds);
//   bench bridge.raw.page,      the raw chain and the raw message with a reply in the
//   bench bridge.latency.page_raw  application's page view (the bridge page itself): what
//                               the page view adds to the engine's own messages, against
//                               bridge.raw and bridge.latency.raw in the bare view.
//
// The raw baselines run in a bare web view of the same process. TESSERA_BENCH_BARE, a
// list of console, scroll, bridge, settings, clear, session and size (comma-separated),
// dresses the bare view in that much of the application's page view (its user scripts
// and their message handlers, its settings, its clear background, an ephemeral network
// session, the harness window's size), to find what of it slows the engine. Both sides run in
// alternating rounds, so load on the machine hits both alike; each figure is the median
// of its rounds (the first round of each warms up and is not counted).
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "backends/gtk/PageConsoleScript.h"
#include "backends/gtk/PageScrollScript.h"
#include "backends/gtk/WebKitWebContent.h"
#include "bridge/CBrowserWindow.h"
#include "bridge/Command.h"
#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoundTrips = 1000;
constexpr int kLatencyTrips = 200;
constexpr int kBurst = 1000;
constexpr int kRounds = 7;
constexpr int kPayloadRounds = 7;
constexpr int kNativeCommands = 20000;

// Stands in for uexLog: answers sendLog with a callback. In a chain it answers while the
// round lasts; echoing, it answers every command; silent, it answers none.
class EchoPlugin final : public EUExBase {
  public:
    enum class Mode { Chain, Echo, Silent };
    static const MethodTable& methods() {
        static const MethodTable table =
            MethodTable::of<EchoPlugin>({{"sendLog", 0, &EchoPlugin::sendLog}});
        return table;
    }
    explicit EchoPlugin(PageChannel& page) : EUExBase(page, methods()) { mType = 24; }
    Mode mode = Mode::Chain;
    int remaining = 0;
    // When each command arrived, while a latency round runs.
    std::vector<Clock::time_point>* arrivals = nullptr;

    void sendLog(const std::string& value) {
        if (arrivals) {
            arrivals->push_back(Clock::now());
        }
        if (mode == Mode::Silent) {
            return;
        }
        if (mode == Mode::Echo || (remaining > 0 && --remaining > 0)) {
            jsSuccessWithName("uexLog.cbSendLog", kNoOpId, DataType::Text,
                              std::optional<std::string>(value));
        }
    }
};

struct RawChain {
    WebKitWebView* view = nullptr;
    int remaining = 0;
};

// A raw message answered by evaluating a statement instead of through a reply, one trip
// at a time as in a latency round: what the evaluation itself costs a single trip.
struct RawEvalTrips {
    WebKitWebView* view = nullptr;
    std::vector<Clock::time_point>* arrivals = nullptr;
};

void onRawEvalMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* trips = static_cast<RawEvalTrips*>(data);
    if (trips->arrivals) {
        trips->arrivals->push_back(Clock::now());
    }
    g_free(jsc_value_to_string(value));
    webkit_web_view_evaluate_javascript(trips->view, "answered();", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void onRawMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* chain = static_cast<RawChain*>(data);
    if (chain->remaining > 0 && --chain->remaining > 0) {
        std::string reply = "next(" + std::to_string(jsc_value_to_int32(value)) + ");";
        webkit_web_view_evaluate_javascript(chain->view, reply.c_str(), -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

// The raw message with a reply: the text is read on this side, as the bridge reads its
// messages, and the reply is its length.
gboolean onRawReplyMessage(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    auto* arrivals = *static_cast<std::vector<Clock::time_point>**>(data);
    if (arrivals) {
        arrivals->push_back(Clock::now());
    }
    char* text = jsc_value_to_string(value);
    double length = text ? static_cast<double>(strlen(text)) : 0;
    g_free(text);
    JSCValue* answer = jsc_value_new_number(jsc_value_get_context(value), length);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// What a page reports when a measurement it ran has finished.
struct Report {
    bool arrived = false;
    double value = 0;
};

void onReport(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* report = static_cast<Report*>(data);
    report->value = jsc_value_to_double(value);
    report->arrived = true;
}

void listenForReports(WebKitWebView* view, Report* report) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_register_script_message_handler(manager, "benchReport", nullptr);
    g_signal_connect(manager, "script-message-received::benchReport", G_CALLBACK(onReport), report);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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

// Has the page run the script and waits for the figure it reports (0: none came).
double pageFigure(testing::PageHarness& harness, Report& report,
                  const std::function<void(const char*)>& run, const char* script) {
    report = Report{};
    run(script);
    if (!harness.runUntil([&] { return report.arrived; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "no report came for %s\n", script);
        return 0;
    }
    return report.value;
}

// Milliseconds from asking the page to run the script until it reports.
double timedPageFigure(testing::PageHarness& harness, Report& report,
                       const std::function<void(const char*)>& run, const char* script) {
    auto begin = Clock::now();
    if (pageFigure(harness, report, run, script) <= 0) {
        return 0;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The median time between one arrival and the next, in milliseconds: each trip is issued
// from a task of its own once the answer to the last has arrived.
double medianGap(const std::vector<Clock::time_point>& arrivals) {
    std::vector<double> gaps;
    for (size_t i = 1; i < arrivals.size(); ++i) {
        gaps.push_back(
            std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    }
    return median(gaps);
}

// Both pages make the same 3 MB text: ASCII and Chinese in turn.
constexpr char kPayloadScript[] = R"JS(
    window.makePayload = function () {
        var piece = 'Tessera carries this line across the bridge; 这段文字穿过桥梁。\n';
        var bytes = 0, pieceBytes = new TextEncoder().encode(piece).length, parts = [];
        while (bytes < 3 * 1024 * 1024) { parts.push(piece); bytes += pieceBytes; }
        return parts.join('');
    };
    window.payload = window.makePayload();
    window.report = function (value) { window.webkit.messageHandlers.benchReport.postMessage(value); };
    window.median = function (values) {
        values.sort(function (a, b) { return a - b; });
        return values[Math.floor(values.length / 2)];
    };
)JS";

}  // namespace

int main() {
    testing::PageHarness harness;
    WebKitWebView* bridgeView =
        static_cast<gtk::WebKitWebContent&>(harness.view().content()).webView();
    Report bridgeReport;
    listenForReports(bridgeView, &bridgeReport);
    // The engine's own message with a reply, in the application's page view: what the
    // page view itself adds to the engine's round trip, against the bare view.
    std::vector<Clock::time_point>* pageRawArrivals = nullptr;
    WebKitUserContentManager* bridgeManager = webkit_web_view_get_user_content_manager(bridgeView);
    webkit_user_content_manager_register_script_message_handler_with_reply(bridgeManager,
                                                                           "rawReply", nullptr);
    g_signal_connect(bridgeManager, "script-message-with-reply-received::rawReply",
                     G_CALLBACK(onRawReplyMessage), &pageRawArrivals);
    RawChain pageRaw;
    pageRaw.view = bridgeView;
    webkit_user_content_manager_register_script_message_handler(bridgeManager, "raw", nullptr);
    g_signal_connect(bridgeManager, "script-message-received::raw", G_CALLBACK(onRawMessage),
                     &pageRaw);

    // The bridge page, in the harness's browser view.
    auto echoOwner = std::make_unique<EchoPlugin>(harness.view());
    EchoPlugin* echo = echoOwner.get();
    harness.view().meUExManager->replacePlugin("uexLog", std::move(echoOwner));
    std::filesystem::create_directories(harness.home() + "/Documents");
    std::string bridgePage = std::string(R"(<!doctype html><html><head>
        <meta charset="utf-8"></head><body><script>)") +
                             kPayloadScript +
                             R"JS(
        var mode = 'chain', latencies = [], trips = 0, left = 0, begin = 0;
        function oneTrip() { begin = performance.now(); uexLog.sendLog(latencies.length); }
        window.startLatency = function (n) {
            mode = 'latency'; latencies = []; trips = n; setTimeout(oneTrip, 0);
        };
        window.next = function (n) { window.webkit.messageHandlers.raw.postMessage(n + 1); };
        window.startRawLatency = function (n) {
            var ask = window.webkit.messageHandlers.rawReply, count = 0;
            function one() {
                ask.postMessage(count).then(function () {
                    if (++count < n) { setTimeout(one, 0); } else { report(1); }
                });
            }
            setTimeout(one, 0);
        };
        window.startBurst = function (n) {
            mode = 'burst'; left = n; begin = performance.now();
            for (var i = 0; i < n; i++) { uexLog.sendLog(i); }
        };
        window.startPayload = function () {
            begin = performance.now();
            uexFileMgr.writeFile('1', '0', window.payload);
            uexFileMgr.getFileSize('1');
        };
        // The page side of a command: n commands issued in one task, their time per command.
        window.timeIssue = function (n) {
            var start = performance.now();
            for (var i = 0; i < n; i++) { uexLog.sendLog(i); }
            report((performance.now() - start) * 1000 / n);
        };
        // The page's run of a statement as the bridge sends it, and as the raw chain does.
        window.timeStatements = function (n, bridged) {
            var token = window.__uexPageToken, texts = [];
            for (var i = 0; i < n; i++) {
                texts.push(bridged
                    ? "if(window.__uexPageToken==='" + token + "'){\nif(uexLog.cbQuiet!=null){uexLog.cbQuiet(0,0,'" + i + "');}\n}\n"
                    : 'quiet(' + i + ');');
            }
            var start = performance.now();
            for (var j = 0; j < n; j++) { (0, eval)(texts[j]); }
            report((performance.now() - start) * 1000 / n);
        };
        window.quiet = function (n) { return n + 1; };
        window.uexOnload = function () {
            uexLog.cbQuiet = function (opId, type, data) { return data; };
            uexLog.cbSendLog = function (opId, type, data) {
                if (mode === 'chain') {
                    uexLog.sendLog(Number(data) + 1);
                } else if (mode === 'latency') {
                    latencies.push(0);
                    if (latencies.length < trips) { setTimeout(oneTrip, 0); } else { report(1); }
                } else if (mode === 'burst' && --left === 0) {
                    report(1);
                }
            };
            uexFileMgr.cbOpenFile = function (opId, type, data) { window.opened = data; };
            uexFileMgr.cbGetFileSize = function (opId, type, data) {
                window.written = Number(data);
                report(1);
            };
            uexFileMgr.openFile('1', '@PAYLOAD@', '4');
        };
        </script></body></html>)JS";
    bridgePage.replace(bridgePage.find("@PAYLOAD@"), 9, harness.home() + "/Documents/payload.txt");
    auto bridgeUrl = harness.writePage("bridge.html", bridgePage);
    if (!harness.loadAndWait(bridgeUrl)) {
        std::fprintf(stderr, "the bridge page did not load\n");
        return 1;
    }
    auto bridgeRun = [&](const char* script) { harness.view().evaluateScript(script); };
    std::string opened;
    harness.runUntil([&] {
        opened = harness.view().stringByEvaluatingJavaScriptFromString("String(window.opened)");
        return opened != "undefined";
    });
    if (opened != "0") {
        std::fprintf(stderr, "the payload file did not open (%s)\n", opened.c_str());
        return 1;
    }

    // The raw page, in a plain web view of the same process.
    RawChain raw;
    Report rawReport;
    std::vector<Clock::time_point>* rawArrivals = nullptr;
    const char* dressEnv = std::getenv("TESSERA_BENCH_BARE");
    const std::string dress = dressEnv ? std::string(",") + dressEnv + "," : std::string();
    auto dressed = [&](const char* what) {
        return dress.find(std::string(",") + what + ",") != std::string::npos;
    };
    GRefPtr<WebKitNetworkSession> ephemeral;
    if (dressed("session")) {
        ephemeral = adoptGRef(webkit_network_session_new_ephemeral());
        raw.view = WEBKIT_WEB_VIEW(g_object_ref_sink(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", ephemeral.get(), nullptr)));
    } else {
        raw.view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    }
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(raw.view);
    if (dressed("console")) {
        webkit_user_content_manager_register_script_message_handler(
            manager, gtk::kConsoleMessageHandler, nullptr);
        auto* script =
            webkit_user_script_new(gtk::kPageConsoleScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    if (dressed("scroll")) {
        webkit_user_content_manager_register_script_message_handler(
            manager, gtk::kScrollMessageHandler, gtk::kScrollScriptWorld);
        auto* script = webkit_user_script_new_for_world(
            gtk::kPageScrollScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, gtk::kScrollScriptWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    if (dressed("bridge")) {
        webkit_user_content_manager_register_script_message_handler(
            manager, gtk::kBridgeMessageHandler, nullptr);
        std::string source = testing::PageHarness::bridgeScriptSource();
        auto* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    if (dressed("settings")) {
        WebKitSettings* settings = webkit_web_view_get_settings(raw.view);
        webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    }
    if (dressed("clear")) {
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(raw.view, &clear);
    }
    webkit_user_content_manager_register_script_message_handler(manager, "raw", nullptr);
    g_signal_connect(manager, "script-message-received::raw", G_CALLBACK(onRawMessage), &raw);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "rawReply",
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::rawReply",
                     G_CALLBACK(onRawReplyMessage), &rawArrivals);
    listenForReports(raw.view, &rawReport);
    RawEvalTrips rawEval{raw.view, nullptr};
    webkit_user_content_manager_register_script_message_handler(manager, "rawEval", nullptr);
    g_signal_connect(manager, "script-message-received::rawEval", G_CALLBACK(onRawEvalMessage),
                     &rawEval);
    GtkWidget* rawWindow = gtk_window_new();
    if (dressed("size")) {
        gtk_window_set_default_size(GTK_WINDOW(rawWindow), 320, 480);
    }
    gtk_window_set_child(GTK_WINDOW(rawWindow), GTK_WIDGET(raw.view));
    gtk_window_present(GTK_WINDOW(rawWindow));
    auto rawUrl = harness.writePage("raw.html", std::string(R"(<!doctype html><html><head>
        <meta charset="utf-8"></head><body><script>)") +
                                                    kPayloadScript + R"JS(
        var ask = window.webkit.messageHandlers.rawReply;
        function next(n) { window.webkit.messageHandlers.raw.postMessage(n + 1); }
        // The chain answered through the message's reply instead of an evaluation.
        window.startReplyChain = function (n) {
            function one(i) {
                ask.postMessage(i).then(function () { if (i + 1 < n) { one(i + 1); } else { report(1); } });
            }
            one(0);
        };
        window.startLatency = function (n) {
            var latencies = [];
            function one() {
                ask.postMessage(latencies.length).then(function () {
                    latencies.push(0);
                    if (latencies.length < n) { setTimeout(one, 0); } else { report(1); }
                });
            }
            setTimeout(one, 0);
        };
        // The same trips answered by an evaluated statement.
        var evalLeft = 0;
        function oneEval() { window.webkit.messageHandlers.rawEval.postMessage('trip ' + evalLeft); }
        window.answered = function () {
            if (--evalLeft > 0) { setTimeout(oneEval, 0); } else { report(1); }
        };
        window.startEvalLatency = function (n) { evalLeft = n; setTimeout(oneEval, 0); };
        window.startBurst = function (n) {
            var left = n, begin = performance.now();
            for (var i = 0; i < n; i++) {
                ask.postMessage(i).then(function () { if (--left === 0) { report(1); } });
            }
        };
        window.startPayload = function () {
            var begin = performance.now();
            ask.postMessage(window.payload).then(function () { report(1); });
        };
        window.timeIssue = function (n) {
            var start = performance.now();
            for (var i = 0; i < n; i++) { window.webkit.messageHandlers.raw.postMessage(i); }
            report((performance.now() - start) * 1000 / n);
        };
        </script></body></html>)JS");
    webkit_web_view_load_uri(raw.view, rawUrl.c_str());
    harness.runUntil([&] { return !webkit_web_view_is_loading(raw.view); },
                     std::chrono::seconds(30));
    auto rawRun = [&](const char* script) {
        webkit_web_view_evaluate_javascript(raw.view, script, -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    };

    std::vector<double> rawReplyTrips, rawRates, bridgeRates, rawLatencies, bridgeLatencies,
        pageRawLatencies, rawEvalLatencies, pageRawRates, rawBursts, bridgeBursts;
    for (int round = 0; round <= kRounds; ++round) {
        echo->mode = EchoPlugin::Mode::Chain;
        double r = timeRound(harness, raw.remaining, [&] { rawRun("next(0);"); });
        std::string replyChain = "startReplyChain(" + std::to_string(kRoundTrips) + ");";
        double rr = timedPageFigure(harness, rawReport, rawRun, replyChain.c_str());
        double b = timeRound(harness, echo->remaining, [&] {
            harness.view().evaluateScript("mode = 'chain'; uexLog.sendLog(0);");
        });
        double pr = timeRound(harness, pageRaw.remaining,
                              [&] { harness.view().evaluateScript("next(0);"); });
        echo->mode = EchoPlugin::Mode::Echo;
        std::string latency = "startLatency(" + std::to_string(kLatencyTrips) + ");";
        std::vector<Clock::time_point> arrivals;
        rawArrivals = &arrivals;
        pageFigure(harness, rawReport, rawRun, latency.c_str());
        rawArrivals = nullptr;
        double rl = medianGap(arrivals);
        arrivals.clear();
        echo->arrivals = &arrivals;
        pageFigure(harness, bridgeReport, bridgeRun, latency.c_str());
        echo->arrivals = nullptr;
        double bl = medianGap(arrivals);
        arrivals.clear();
        pageRawArrivals = &arrivals;
        std::string rawLatency = "startRawLatency(" + std::to_string(kLatencyTrips) + ");";
        pageFigure(harness, bridgeReport, bridgeRun, rawLatency.c_str());
        pageRawArrivals = nullptr;
        double pl = medianGap(arrivals);
        std::string burst = "startBurst(" + std::to_string(kBurst) + ");";
        double rb = timedPageFigure(harness, rawReport, rawRun, burst.c_str());
        double bb = timedPageFigure(harness, bridgeReport, bridgeRun, burst.c_str());
        // Last in the round, so the figures above run as they always have.
        arrivals.clear();
        rawEval.arrivals = &arrivals;
        std::string evalLatency = "startEvalLatency(" + std::to_string(kLatencyTrips) + ");";
        pageFigure(harness, rawReport, rawRun, evalLatency.c_str());
        rawEval.arrivals = nullptr;
        double el = medianGap(arrivals);
        if (r <= 0 || b <= 0 || rl <= 0 || bl <= 0 || rb <= 0 || bb <= 0) {
            std::fprintf(stderr, "a round failed (figures %f %f %f %f %f %f)\n", r, b, rl, bl, rb,
                         bb);
            return 1;
        }
        if (round > 0) {  // the first round warms both up
            rawRates.push_back(r);
            rawReplyTrips.push_back(rr * 1000 / kRoundTrips);
            bridgeRates.push_back(b);
            rawLatencies.push_back(rl);
            bridgeLatencies.push_back(bl);
            pageRawLatencies.push_back(pl);
            rawEvalLatencies.push_back(el);
            pageRawRates.push_back(pr);
            rawBursts.push_back(rb);
            bridgeBursts.push_back(bb);
        }
    }

    std::vector<double> rawPayloads, bridgePayloads;
    for (int round = 0; round <= kPayloadRounds; ++round) {
        double r = timedPageFigure(harness, rawReport, rawRun, "startPayload();");
        double b = timedPageFigure(harness, bridgeReport, bridgeRun, "startPayload();");
        if (r <= 0 || b <= 0) {
            return 1;
        }
        if (round > 0) {
            rawPayloads.push_back(r);
            bridgePayloads.push_back(b);
        }
    }
    std::string written = harness.view().stringByEvaluatingJavaScriptFromString(
        "String(window.written) + ' ' + new TextEncoder().encode(window.payload).length");
    if (written.empty() ||
        written.substr(0, written.find(' ')) != written.substr(written.find(' ') + 1)) {
        std::fprintf(stderr, "the payload was not written whole: %s\n", written.c_str());
        return 1;
    }

    // Where one command's round trip goes, each part alone.
    echo->mode = EchoPlugin::Mode::Silent;
    double issueBridge = pageFigure(harness, bridgeReport, bridgeRun, "timeIssue(20000);");
    raw.remaining = 0;
    double issueRaw = pageFigure(harness, rawReport, rawRun, "timeIssue(20000);");
    harness.runUntil([] { return false; }, std::chrono::milliseconds(300));
    double evalBridge =
        pageFigure(harness, bridgeReport, bridgeRun, "timeStatements(20000, true);");
    double evalRaw = pageFigure(harness, bridgeReport, bridgeRun, "timeStatements(20000, false);");
    std::string token =
        harness.view().stringByEvaluatingJavaScriptFromString("window.__uexPageToken");
    std::vector<std::string> urls;
    for (int i = 0; i < kNativeCommands; ++i) {
        urls.push_back("uex://uexLog.sendLog?" + std::to_string(i));
    }
    auto begin = Clock::now();
    for (const std::string& url : urls) {
        CommandUrl parsed = CommandUrl::parse(url);
        if (parsed.kind != CommandUrl::Kind::Command) {
            return 1;
        }
    }
    double parseUs =
        std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / kNativeCommands;
    begin = Clock::now();
    for (const std::string& url : urls) {
        harness.view().mcBrwWnd->runCommandMessage(url);
    }
    double dispatchUs =
        std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / kNativeCommands;
    echo->mode = EchoPlugin::Mode::Echo;
    begin = Clock::now();
    for (int i = 0; i < 2000; ++i) {
        harness.view().mcBrwWnd->runCommandMessage(urls[i]);
    }
    double answeredUs =
        std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / 2000;
    harness.runUntil([] { return false; }, std::chrono::milliseconds(500));
    // Handing one bound statement to the engine (the batcher sends one per event).
    std::string statement = "if(window.__uexPageToken==='" + token +
                            "'){\nif(uexLog.cbQuiet!=null){uexLog.cbQuiet(0,0,'1');}\n}\n";
    begin = Clock::now();
    for (int i = 0; i < 2000; ++i) {
        webkit_web_view_evaluate_javascript(bridgeView, statement.data(),
                                            static_cast<gssize>(statement.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
    double sendUs = std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / 2000;
    harness.runUntil([] { return false; }, std::chrono::milliseconds(500));

    g_signal_handlers_disconnect_by_data(manager, &raw);
    g_signal_handlers_disconnect_by_data(manager, &rawEval);
    gtk_window_destroy(GTK_WINDOW(rawWindow));
    g_object_unref(raw.view);

    double rate = median(bridgeRates);
    double rawRate = median(rawRates);
    std::printf("bench bridge.rate %.0f cmd/s\n", rate);
    std::printf("bench bridge.raw %.0f msg/s\n", rawRate);
    std::printf("bench bridge.ratio %.2f ratio\n", rate / rawRate);
    std::printf("bench bridge.raw.page %.0f msg/s\n", median(pageRawRates));
    std::printf("bench bridge.latency %.1f us\n", median(bridgeLatencies) * 1000);
    std::printf("bench bridge.latency.raw %.1f us\n", median(rawLatencies) * 1000);
    std::printf("bench bridge.latency.page_raw %.1f us\n", median(pageRawLatencies) * 1000);
    std::printf("bench bridge.latency.raw_eval %.1f us\n", median(rawEvalLatencies) * 1000);
    std::printf("bench bridge.latency.ratio %.2f ratio\n",
                median(bridgeLatencies) / median(rawLatencies));
    std::printf("bench bridge.burst %.1f ms\n", median(bridgeBursts));
    std::printf("bench bridge.burst.raw %.1f ms\n", median(rawBursts));
    std::printf("bench bridge.burst.ratio %.2f ratio\n", median(rawBursts) / median(bridgeBursts));
    std::printf("bench bridge.payload %.1f ms\n", median(bridgePayloads));
    std::printf("bench bridge.payload.raw %.1f ms\n", median(rawPayloads));
    std::printf("bench bridge.payload.ratio %.2f ratio\n",
                median(rawPayloads) / median(bridgePayloads));
    std::printf("bench bridge.part.round_trip %.1f us\n", 1e6 / rate);
    std::printf("bench bridge.part.raw_round_trip %.1f us\n", 1e6 / rawRate);
    std::printf("bench bridge.part.raw_reply_round_trip %.1f us\n", median(rawReplyTrips));
    std::printf("bench bridge.part.page_issue %.2f us\n", issueBridge);
    std::printf("bench bridge.part.raw_issue %.2f us\n", issueRaw);
    std::printf("bench bridge.part.parse %.2f us\n", parseUs);
    std::printf("bench bridge.part.dispatch %.2f us\n", dispatchUs - parseUs);
    std::printf("bench bridge.part.reply_statement %.2f us\n", answeredUs - dispatchUs);
    std::printf("bench bridge.part.statement_send %.2f us\n", sendUs);
    std::printf("bench bridge.part.page_statement %.2f us\n", evalBridge);
    std::printf("bench bridge.part.raw_statement %.2f us\n", evalRaw);
    return 0;
}
