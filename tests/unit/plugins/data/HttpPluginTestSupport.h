#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "RunUntil.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "backends/soup/SoupHttpClient.h"
#include "doubles/LoopbackHttpServer.h"
#include "platform/Platform.h"

namespace tessera::testing {

// A plug-in on the test platform with the real HTTP client and picture codec, and the
// loopback server as its peer. Statements are read from the page as they arrive.
class HttpPluginTest : public ::testing::Test {
  protected:
    explicit HttpPluginTest(std::string objectName) : harness(std::move(objectName)) {
        platform().http = &http;
        platform().images = &images;
    }

    // Runs the method without clearing what the page heard so far.
    void run(const std::string& method, std::vector<std::string> args) {
        harness.plugin().doAction(Command{"plugin", method, Arguments(std::move(args))});
    }

    std::vector<std::string> statements() { return harness.page().statements(); }

    // Runs the main loop until the page has heard a statement holding the text; fails
    // instead of hanging.
    bool waitForStatement(const std::string& part,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return runLoopUntil([&] { return !harness.page().statementsContaining({part}).empty(); },
                            limit);
    }

    std::string documents() const { return harness.documents(); }

    LoopbackHttpServer server;
    soup::SoupHttpClient http;
    gtk::GdkPixbufImageCodec images;
    PluginHarness harness;
};

}  // namespace tessera::testing
