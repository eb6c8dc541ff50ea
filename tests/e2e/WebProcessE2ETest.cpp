// A page whose web process dies for real comes back: the view loads it again in a fresh
// process, and the new page has working plug-ins.
#include <gtest/gtest.h>

#include <webkit/webkit.h>

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "WebProcesses.h"
#include "backends/gtk/WebKitWebContent.h"
#include "doubles/ConsoleCapture.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

std::string titleOf(testing::PageHarness& harness) {
    auto& content = static_cast<gtk::WebKitWebContent&>(harness.view().content());
    const char* title = webkit_web_view_get_title(content.webView());
    return title ? title : "";
}

// Once loaded, the page asks a plug-in whether its own file exists; the answer becomes its
// title.
const char kPage[] = R"(<html><head><meta charset="utf-8"></head><body><script>
window.uexOnload = function () {
    uexFileMgr.cbIsFileExistByPath = function (opId, type, data) {
        document.title = 'answered:' + data;
    };
    uexFileMgr.isFileExistByPath(PATH);
};
</script></body></html>)";

std::string pageFor(const std::string& path) {
    std::string page = kPage;
    page.replace(page.find("PATH"), 4, "'" + path + "'");
    return page;
}

// Kills the view's web process as a crash does and waits until the view has loaded its
// page again and the new page's plug-in has answered.
void crashAndExpectTheAnswerAgain(testing::PageHarness& harness, testing::ConsoleCapture& console,
                                  const std::set<int>& others) {
    // Marks the page that dies: an answer after this comes from a new document.
    harness.view().stringByEvaluatingJavaScriptFromString("document.title='dying';'';");
    ASSERT_TRUE(harness.runUntil([&] { return titleOf(harness) == "dying"; }));
    const std::vector<int> processes = testing::liveWebProcesses(others);
    ASSERT_EQ(processes.size(), 1u);
    const size_t recoveries = console.countContaining("crashed; its page");
    const bool couldGoBack = harness.view().content().canGoBack();
    // The engine's own crashes abort; a SIGSEGV sent from outside is swallowed by the
    // script engine's fault handler.
    ASSERT_EQ(kill(processes[0], SIGABRT), 0);

    ASSERT_TRUE(harness.runUntil(
        [&] { return console.countContaining("crashed; its page") > recoveries; }));
    EXPECT_TRUE(harness.runUntil([&] { return titleOf(harness) == "answered:1"; }))
        << "the page did not come back with working plug-ins; its title is " << titleOf(harness);
    EXPECT_TRUE(harness.view().mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);
    // Shown again in its place: the history has not grown a step.
    EXPECT_EQ(harness.view().content().canGoBack(), couldGoBack);
    const std::vector<int> now = testing::liveWebProcesses(others);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], processes[0]);
}

TEST(WebProcessE2E, APageWhoseProcessDiesComesBackFromItsAddressOrItsText) {
    const std::vector<int> earlier = testing::liveWebProcesses();
    const std::set<int> others(earlier.begin(), earlier.end());
    testing::PageHarness harness;
    testing::ConsoleCapture console;
    const std::string path = harness.home() + "/index.html";
    const std::string url = harness.writePage("index.html", pageFor(path));

    harness.view().loadWithUrl(url);
    ASSERT_TRUE(harness.runUntil([&] { return titleOf(harness) == "answered:1"; }))
        << "the page did not load with working plug-ins; its title is " << titleOf(harness);
    crashAndExpectTheAnswerAgain(harness, console, others);
    EXPECT_TRUE(console.contains("crashed; its page " + url + " is loaded again"));

    // A page loaded as text comes back as the same text, with the same base (a file
    // that does not exist: only the text can show it).
    const std::string textPath = harness.home() + "/from-text.html";
    GUniqueString baseUri(g_filename_to_uri(textPath.c_str(), nullptr, nullptr));
    const std::string base = baseUri.get();
    harness.view().stringByEvaluatingJavaScriptFromString("document.title='leaving';'';");
    ASSERT_TRUE(harness.runUntil([&] { return titleOf(harness) == "leaving"; }));
    harness.view().loadWithData(pageFor(path), base);
    ASSERT_TRUE(harness.runUntil([&] { return titleOf(harness) == "answered:1"; }))
        << "the text page did not load with working plug-ins; its title is " << titleOf(harness);
    crashAndExpectTheAnswerAgain(harness, console, others);
    EXPECT_TRUE(console.contains("crashed; its page " + base + " is loaded again"));
    EXPECT_EQ(harness.view().curUrl(), base);
}

}  // namespace
}  // namespace tessera
