// Replies of update checks: the input is the body of the reply, which the update parser
// reads into its dictionary and the widget plug-in turns into the answer its page gets.

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "doubles/CannedHttpClient.h"
#include "plugins/widget/EUExWidget.h"
#include "widget/UpdateParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    testing::CannedHttpClient http;
    http.setReply(200, std::string(reinterpret_cast<const char*>(data), size));

    std::optional<std::string> answer;
    {
        UpdateParser parser(&http);
        parser.initwithReqData(
            std::string("http://127.0.0.1:9/update?appId=a&version=1"),
            [&](std::optional<UpdateDict> reply) { answer = EUExWidget::updateResultJson(reply); });
        for (int turn = 0; turn < 100 && !answer; ++turn) {
            g_main_context_iteration(nullptr, FALSE);
        }
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!answer) {
        __builtin_trap();  // every check is answered once
    }
    return 0;
}
