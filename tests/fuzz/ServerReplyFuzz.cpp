// Replies of the platform server: the input is the body every request of a first launch
// gets (installation registration, the main widget's registration, its start report), so
// the ids read out of one reply drive the next request and the widget database. The
// probe that reads the ids is also run on the bytes directly for each name it is asked.

#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "doubles/CannedHttpClient.h"
#include "doubles/TestPlatform.h"
#include "util/AppEnvironment.h"
#include "widget/NamedValueProbe.h"
#include "widget/PlatformServerClient.h"
#include "widget/WWidgetMgr.h"

namespace {

using namespace tessera;

// Upper bound of main loop turns for one input; the retry counter ends a chain long
// before.
constexpr int kMaxTurns = 2000;

void registerWith(std::string_view reply) {
    testing::TestPlatform test;
    Settings settings = AppEnvironment::current().settings();
    settings.set(settings_keys::kPlatformServerAddress, "http://127.0.0.1:9/");
    AppEnvironment::current().setSettings(settings);
    test.writeBundleFile("widget/config.xml",
                         "<widget appId=\"main1\" version=\"1.0\" channelCode=\"c1\"><name>W</name>"
                         "<content src=\"index.html\"/><icon src=\"i.png\"/></widget>");

    testing::CannedHttpClient http;
    http.setReply(200, std::string(reply));
    {
        WWidgetMgr manager;
        auto registration = std::make_unique<PlatformServerClient>(http);
        PlatformServerClient& client = *registration;
        manager.setRegistration(std::move(registration));
        manager.loadMainWidget();
        for (int turn = 0; turn < kMaxTurns && client.runningRequests() > 0; ++turn) {
            g_main_context_iteration(nullptr, FALSE);
        }
        if (auto widget = manager.mainWidget()) {
            if (!widget->widgetId) {
                manager.wgtRegist(*widget);
            }
            manager.wgtReport(widget->widgetId);
        }
        for (int turn = 0; turn < kMaxTurns && client.runningRequests() > 0; ++turn) {
            g_main_context_iteration(nullptr, FALSE);
        }
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"tesseraId", "widgetId"}) {
        (void)probeNamedValue(reply, name);
    }
    registerWith(reply);
    return 0;
}
