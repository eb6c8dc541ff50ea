#include "widget/PlatformServerClient.h"

#include <algorithm>

#include "util/BUtility.h"
#include "util/Log.h"
#include "widget/ReqData.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

constexpr const char* kInstallationRegistrationPath = "/mobile/wg-reg.wg";
constexpr const char* kWidgetRegistrationPath = "/mobile/soft-reg.wg";
constexpr const char* kStartReportPath = "/mobile/soft-startup-report.wg";

}  // namespace

PlatformServerClient::PlatformServerClient(HttpClient& http)
    : PlatformServerClient(http, Options{}) {}

PlatformServerClient::PlatformServerClient(HttpClient& http, Options options)
    : http_(http), options_(options) {}

// Destroying the runners cancels their requests; the sweep source goes with its handle.
PlatformServerClient::~PlatformServerClient() = default;

std::string PlatformServerClient::serverAddress(const WWidgetMgr& manager) {
    std::string address = manager.settings().platformServerAddress().value_or("");
    // The setting names scheme, host and port; a closing "/" would double the one that
    // starts each request path.
    while (address.ends_with("/")) {
        // A setting that ends in "//" loses both. With no setting the result is empty, and the
        // request address then starts at "/mobile", without a scheme.
        address.pop_back();
    }
    return address;
}

std::string PlatformServerClient::wgtReportAddress(const WWidgetMgr& manager,
                                                   const std::string& widgetId) {
    // The id "a b" ends the address as "widgetId=a%20b".
    return format("%@?widgetId=%@", serverAddress(manager) + kStartReportPath,
                  encodeQueryValue(widgetId));
}

// Guards the dereferences in sendWgtRegist: a field added to that request must be tested here too.
bool PlatformServerClient::canRegister(const WWidget& widget) {
    return widget.appId && widget.tesseraId && widget.channelCode && widget.ver && widget.imei;
}

// The reference stays good while runners_ grows, since the vector holds pointers. The sweep is
// scheduled before the caller has sent anything, but it runs from the loop, by which time a
// request that was sent is running and its runner is kept.
SpecConfigParser& PlatformServerClient::newRunner(WWidgetMgr& manager) {
    runners_.push_back(std::make_unique<SpecConfigParser>(*this, manager));
    // A runner whose request cannot be sent ends at once; the sweep lets it go.
    runnerEnded();
    return *runners_.back();
}

void PlatformServerClient::runnerEnded() {
    if (sweep_.isActive()) {
        return;
    }
    // Runners end inside their own callbacks, so they are let go from the loop instead.
    sweep_ = OwnedSource::idle([this] { sweepRunners(); });
}

void PlatformServerClient::sweepRunners() {
    std::erase_if(runners_, [](const auto& runner) { return !runner->isRunning(); });
}

// Can be less than the size of runners_, as ended runners stay there until the sweep.
size_t PlatformServerClient::runningRequests() const {
    return static_cast<size_t>(std::count_if(runners_.begin(), runners_.end(),
                                             [](const auto& r) { return r->isRunning(); }));
}

void PlatformServerClient::tesseraRegist(WWidgetMgr& manager) {
    std::optional<std::string> version = manager.TesseraVersion();
    if (!version || manager.isHaveTesseraId()) {
        return;
    }
    std::string address = format(
        "%@?ver=%@&screenSize=%@&imei=%@", serverAddress(manager) + kInstallationRegistrationPath,
        encodeQueryValue(*version), encodeQueryValue(BUtility::getScreenWAndH()),
        encodeQueryValue(BUtility::getDeviceIdentifyNo()));
    DevNSLog("[wWidgetMgr requestUrl=%@]", address);
    newRunner(manager).sendHttpReq(address, "tesseraId", kDoSqlTesseraRegist);
}

void PlatformServerClient::wgtRegist(WWidgetMgr& manager, WWidget& widget) {
    if (!widget.tesseraId) {
        // Filled in before canRegister, which requires it; the caller's record keeps the id even
        // when nothing is sent.
        widget.tesseraId = manager.tesseraID();
    }
    if (widget.widgetId || !canRegister(widget)) {
        return;
    }
    (void)sendWgtRegist(newRunner(manager), manager, widget);
}

bool PlatformServerClient::sendWgtRegist(SpecConfigParser& runner, WWidgetMgr& manager,
                                         const WWidget& widget) {
    // Checked again because runners can call this directly, without passing through wgtRegist.
    if (!canRegister(widget)) {
        return false;
    }
    // The digest is made from the raw values, before percent-encoding, and takes them in another
    // order than the query does.
    std::optional<std::string> md5Code = manager.md5Str(
        *widget.imei, *widget.tesseraId, *widget.appId, *widget.ver, *widget.channelCode);
    if (!md5Code) {
        consoleLog("no registration digest can be made; the widget is not registered");
        return false;
    }
    std::string address = format(
        "%@?tesseraId=%@&appId=%@&channelCode=%@&ver=%@&imei=%@&md5Code=%@",
        serverAddress(manager) + kWidgetRegistrationPath, encodeQueryValue(*widget.tesseraId),
        encodeQueryValue(*widget.appId), encodeQueryValue(*widget.channelCode),
        encodeQueryValue(*widget.ver), encodeQueryValue(*widget.imei), encodeQueryValue(*md5Code));
    runner.sendHttpReq(address, "widgetId", kDoSqlWgtRegist,
                       WgtDict{widget.tesseraId, md5Code, widget.appId});
    // True means the request was handed to the runner, not that the server accepted it.
    return true;
}

void PlatformServerClient::wgtReport(WWidgetMgr& manager, const std::string& widgetId) {
    newRunner(manager).sendHttpReq(wgtReportAddress(manager, widgetId), "widgetId",
                                   kDoSqlWgtReport);
}

}  // namespace tessera
