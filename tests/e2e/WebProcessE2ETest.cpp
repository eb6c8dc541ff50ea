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
#include "backends/gtk/WebKitWebContent.h"
#include "doubles/ConsoleCapture.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

// The live web processes among this process's descendants (the sandbox may sit between),
// but for the ones named (those of earlier tests in this process, which may linger).
std::vector<int> webProcesses(const std::set<int>& others = {}) {
    struct Process {
        int pid;
        int parent;
        char state;
        std::string command;
    };
    std::vector<Process> processes;
    GDir* proc = g_dir_open("/proc", 0, nullptr);
    while (const char* name = proc ? g_dir_read_name(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + name + "/stat");
        std::string line;
        if (std::atoi(name) <= 0 || !std::getline(stat, line)) {
            continue;
        }
        // pid (command) state parent ...
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close + 4 < line.size()) {
            processes.push_back({std::atoi(name), std::atoi(line.c_str() + close + 4),
                                 line[close + 2], line.substr(open + 1, close - open - 1)});
        }
    }
    if (proc) {
        g_dir_close(proc);
    }
    std::set<int> ours = {getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        for (const Process& process : processes) {
            if (ours.count(process.parent) && ours.insert(process.pid).second) {
                grew = true;
            }
        }
    }
    std::vector<int> found;
    for (const Process& process : processes) {
        if (ours.count(process.pid) && !others.count(process.pid) && process.state != 'Z' &&
            process.command.rfind("WebKitWebProces", 0) == 0) {
            found.push_back(process.pid);
        }
    }
    return found;
}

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
    const std::vector<int> processes = webProcesses(others);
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
    const std::vector<int> now = webProcesses(others);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], processes[0]);
}

TEST(WebProcessE2E, APageWhoseProcessDiesComesBackFromItsAddressOrItsText) {
    const std::vector<int> earlier = webProcesses();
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
