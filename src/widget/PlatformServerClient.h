#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "widget/SpecConfigParser.h"
#include "widget/WidgetRegistration.h"

namespace tessera {

// The platform server client: installation registration, widget registration and start
// reports over HTTP. The application installs one on its widget manager:
//
//   auto http = std::make_unique<soup::SoupHttpClient>();
//   manager.setRegistration(std::make_unique<PlatformServerClient>(*http));
//
// The HTTP client must outlive this object; the manager owns it, so the runners' manager
// is always alive. Requests go only to a platform server address (a setting) that starts
// with "http://". Nothing waits for them: replies arrive on the main loop, fill the
// widget database, and failures are retried at most three times in a row.
class PlatformServerClient final : public WidgetRegistration {
  public:
    struct Options {
        // The idle time-out of every request.
        std::chrono::milliseconds timeout = std::chrono::seconds(90);
        // A reply body beyond this size fails the request (the server's replies are a
        // line of XML).
        uint64_t maxReplySize = 1024 * 1024;
    };

    explicit PlatformServerClient(HttpClient& http);
    PlatformServerClient(HttpClient& http, Options options);
    ~PlatformServerClient() override;
    PlatformServerClient(const PlatformServerClient&) = delete;
    PlatformServerClient& operator=(const PlatformServerClient&) = delete;

    // --- WidgetRegistration ---------------------------------------------------------
    void tesseraRegist(WWidgetMgr& manager) override;
    void wgtRegist(WWidgetMgr& manager, WWidget& widget) override;
    void wgtReport(WWidgetMgr& manager, const std::string& widgetId) override;

    // --- For the runners ------------------------------------------------------------
    HttpClient& http() { return http_; }
    const Options& options() const { return options_; }
    // Failed requests since the last reply that could be read, shared by all runners.
    int connNum = 0;
    // Sends the widget registration of a record that can be registered, on the runner.
    // False when the record cannot be registered (or no digest can be made).
    bool sendWgtRegist(SpecConfigParser& runner, WWidgetMgr& manager, const WWidget& widget);
    // Called by a runner whose request has ended; finished runners are let go soon.
    void runnerEnded();

    // The widget registration and start report addresses (without a request).
    static std::string serverAddress(const WWidgetMgr& manager);
    static std::string wgtReportAddress(const WWidgetMgr& manager, const std::string& widgetId);
    // Whether a record carries everything a widget registration needs.
    static bool canRegister(const WWidget& widget);

    // How many runners have a request on its way (for tests and diagnostics).
    size_t runningRequests() const;

  private:
    SpecConfigParser& newRunner(WWidgetMgr& manager);
    void sweepRunners();

    HttpClient& http_;
    Options options_;
    std::vector<std::unique_ptr<SpecConfigParser>> runners_;
    OwnedSource sweep_;
};

}  // namespace tessera
