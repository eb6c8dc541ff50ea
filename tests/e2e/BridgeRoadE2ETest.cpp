// The bridge under the patterns real pages use: in-page navigation, a strict
// Content-Security-Policy, commands issued just before the page leaves, a body that is
// rendered again and again (jQuery, React), pages with an error handler, and pages of
// other origins that must not reach a plug-in.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// Stands in for uexLog: records every call with its arguments, and every clean, in one
// list, so a test sees whether a command ran before or after its page was left.
class EventPlugin final : public EUExBase {
  public:
    static const MethodTable& methods() {
        static const MethodTable table =
            MethodTable::of<EventPlugin>({{"sendLog", 0, &EventPlugin::sendLog}});
        return table;
    }
    explicit EventPlugin(PageChannel& page) : EUExBase(page, methods()) { mType = 24; }
    std::vector<std::string> events;

    void clean() override { events.push_back("clean"); }

    using Text = std::optional<std::string>;
    void sendLog(const Text& a, const Text& b, const Text& c) {
        std::string event = a.value_or("");
        for (const Text* arg : {&b, &c}) {
            if (*arg) {
                event += "|" + **arg;
            }
        }
        events.push_back(event);
    }

    size_t count(const std::string& event) const {
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
    bool has(const std::string& event) const { return count(event) > 0; }
    std::vector<std::string> without(const std::string& event) const {
        std::vector<std::string> rest;
        for (const auto& e : events) {
            if (e != event) {
                rest.push_back(e);
            }
        }
        return rest;
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A page of another origin: a small HTTP server on loopback serving fixed pages.
class LoopbackPages {
  public:
    LoopbackPages() : server_(adoptGRef(soup_server_new(nullptr, nullptr))) {
        soup_server_add_handler(server_.get(), nullptr, &LoopbackPages::serve, this, nullptr);
        GErrorOut error;
        if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY,
                                      error.out())) {
            throw std::runtime_error(error.message());
        }
        GSList* uris = soup_server_get_uris(server_.get());
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~LoopbackPages() { soup_server_disconnect(server_.get()); }

    void setPage(const std::string& path, std::string html) { pages_[path] = std::move(html); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    static void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                      gpointer self) {
        auto* pages = static_cast<LoopbackPages*>(self);
        auto it = pages->pages_.find(path);
        if (it == pages->pages_.end()) {
            soup_server_message_set_status(message, 404, nullptr);
            return;
        }
        soup_server_message_set_status(message, 200, nullptr);
        soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                         it->second.data(), it->second.size());
    }

    GRefPtr<SoupServer> server_;
    int port_ = 0;
    std::map<std::string, std::string> pages_;
};

class BridgeRoadE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto plugin = std::make_unique<EventPlugin>(harness.view());
        recorder = plugin.get();
        harness.view().meUExManager->replacePlugin("uexLog", std::move(plugin));
    }

    // Copies a script of a Debian package (make deps installs them) beside the pages.
    void copySystemScript(const std::string& source, const std::string& name) {
        std::error_code error;
        fs::copy_file(source, fs::path(harness.home()) / name, fs::copy_options::overwrite_existing,
                      error);
        ASSERT_FALSE(error) << source << " is missing: run make deps (" << error.message() << ")";
    }

    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
        harness.runUntil([] { return false; }, time);
    }

    std::string pageText(const std::string& expression) {
        return harness.view().stringByEvaluatingJavaScriptFromString(expression);
    }

    static std::string page(const std::string& head, const std::string& body) {
        return "<!doctype html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" +
               body + "</body></html>";
    }

    testing::PageHarness harness;
    EventPlugin* recorder = nullptr;
};

// The first fragment navigation of a page, by script and by a link, is decided at once:
// the decision no longer waits for an answer the waiting page cannot give.
TEST_F(BridgeRoadE2ETest, FragmentNavigationsCompleteWithinASecond) {
    auto url = harness.writePage("fragment.html", page("", R"(
        <a id="link" href="#sec2">to 2</a><div style="height:2000px"></div><div id="sec2">2</div>
        <script>
        window.uexOnload = function () {
            uexLog.sendLog('before');
            var start = performance.now();
            location.hash = '#a';
            document.getElementById('link').click();
            uexLog.sendLog('after', String(Math.round(performance.now() - start)), location.hash);
        };
        </script>)"));
    ASSERT_TRUE(harness.loadAndWait(url));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(harness.runUntil([&] { return recorder->without("clean").size() >= 2; },
                                 std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const std::vector<std::string> events = recorder->without("clean");
    ASSERT_EQ(events[0], "before");
    const std::string after = events[1];
    ASSERT_EQ(after.rfind("after|", 0), 0u) << after;
    EXPECT_LT(std::stoi(after.substr(6)), 1000) << after;
    EXPECT_NE(after.find("#sec2"), std::string::npos) << after;
    settle();
    EXPECT_EQ(recorder->without("clean").size(), 2u);
}

// Script messages are not subject to the page's policy; a hidden frame would be.
TEST_F(BridgeRoadE2ETest, APageUnderAStrictContentSecurityPolicyRunsAllItsCommands) {
    // The page's own script runs under a nonce; everything else is held to 'self'.
    auto url = harness.writePage("csp.html", page(R"(<meta http-equiv="Content-Security-Policy"
                      content="default-src 'self'; script-src 'self' 'nonce-n1'; frame-src 'none'">
                <script nonce="n1">
                window.uexOnload = function () {
                    for (var i = 0; i < 14; i++) { uexLog.sendLog('csp', String(i)); }
                };
                </script>)",
                                                  "<p>strict</p>"));
    ASSERT_TRUE(harness.loadAndWait(url));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->without("clean").size() >= 14; },
                                 std::chrono::seconds(10)))
        << recorder->without("clean").size() << " of 14 ran";
    settle();
    std::vector<std::string> expected;
    for (int i = 0; i < 14; ++i) {
        expected.push_back("csp|" + std::to_string(i));
    }
    EXPECT_EQ(recorder->without("clean"), expected);
}

// Every way a page leaves: the ten commands issued just before, and those of beforeunload
// and pagehide, all run once, in order, before the plug-ins are cleaned for the next page.
TEST_F(BridgeRoadE2ETest, CommandsIssuedJustBeforeThePageLeavesAllRunOnceBeforeTheNextPage) {
    harness.writePage("next.html", page("", "<p>next</p>"));
    const std::vector<std::string> leaves = {
        "location.href = 'next.html';",
        "location.replace('next.html');",
        "document.getElementById('link').click();",
        "document.getElementById('form').submit();",
    };
    for (const std::string& leave : leaves) {
        SCOPED_TRACE(leave);
        auto url = harness.writePage("leave.html", page("", R"(
            <a id="link" href="next.html">next</a>
            <form id="form" action="next.html" method="get"><input name="q" value="1"></form>
            <script>
            window.addEventListener('beforeunload', function () { uexLog.sendLog('beforeunload'); });
            window.addEventListener('pagehide', function () { uexLog.sendLog('pagehide'); });
            window.uexOnload = function () {
                setTimeout(function () {
                    for (var i = 0; i < 10; i++) { uexLog.sendLog(String(i)); }
                    )" + leave + R"(
                }, 0);
            };
            </script>)"));
        recorder->events.clear();
        ASSERT_TRUE(harness.loadAndWait(url));
        ASSERT_TRUE(harness.runUntil([&] {
            return harness.view().curUrl().find("next.html") != std::string::npos &&
                   (harness.view().mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);
        }));
        settle();
        // The clean of the leaving page's own start comes first.
        std::vector<std::string> expected = {"clean"};
        for (int i = 0; i < 10; ++i) {
            expected.push_back(std::to_string(i));
        }
        expected.push_back("beforeunload");
        expected.push_back("pagehide");
        expected.push_back("clean");
        EXPECT_EQ(recorder->events, expected);
    }
}

// A late command of the old page used to take the file id the next page then asked for,
// and the next page wrote into the old page's file. The old page's commands run before
// the next page, its files are closed when that page commits, and its answers never run
// in the new page (whose error handler hears nothing of ours).
TEST_F(BridgeRoadE2ETest, TheOldPagesCommandsNeverReachTheNextPagesState) {
    const fs::path docs = fs::path(harness.home()) / "Documents";
    const std::string a = (docs / "a.txt").string();
    const std::string b = (docs / "b.txt").string();
    harness.writePage("new.html", page(R"(<script>
        window.errors = [];
        window.onerror = function (message) { window.errors.push(String(message)); };
        window.created = [];
        </script>)",
                                       R"(<script>
        window.uexOnload = function () {
            uexFileMgr.cbCreateFile = function (opId, type, data) {
                window.created.push(opId + ':' + data);
                uexFileMgr.writeFile('1', '0', 'B');
                uexFileMgr.closeFile('1');
                uexLog.sendLog('written', String(data));
            };
            uexFileMgr.createFile('1', ')" +
                                           b + R"(');
        };
        </script>)"));
    auto url = harness.writePage("old.html", page("", R"(<script>
        window.uexOnload = function () {
            uexFileMgr.cbCreateFile = function () {};
            window.addEventListener('pagehide', function () {
                uexFileMgr.createFile('1', ')" + a + R"(');
                uexLog.sendLog('old done');
            });
            setTimeout(function () { location.href = 'new.html'; }, 0);
        };
        </script>)"));
    ASSERT_TRUE(harness.loadAndWait(url));
    ASSERT_TRUE(
        harness.runUntil([&] { return recorder->has("written|0"); }, std::chrono::seconds(10)))
        << ::testing::PrintToString(recorder->events);
    settle(std::chrono::milliseconds(500));

    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"clean", "old done", "clean", "written|0"}));
    EXPECT_EQ(readFile(b), "B");
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(readFile(a), "");
    EXPECT_EQ(pageText("window.created.join(',')"), "1:0");
    EXPECT_EQ(pageText("window.errors.join('\\n')"), "");
}

// Rendering the body again removed the hidden frame of the old road: commands were lost
// and others ran up to five times. Now each runs exactly once, with jQuery and React.
TEST_F(BridgeRoadE2ETest, RenderingTheBodyAgainRunsEachCommandExactlyOnce) {
    copySystemScript("/usr/share/javascript/jquery/jquery.min.js", "jquery.min.js");
    copySystemScript("/usr/share/nodejs/react/umd/react.production.min.js", "react.js");
    copySystemScript("/usr/share/nodejs/react-dom/umd/react-dom.production.min.js", "react-dom.js");

    auto jquery = harness.writePage("jquery.html", page(R"(<script src="jquery.min.js"></script>)",
                                                        R"(<div>start</div><script>
        window.uexOnload = function () {
            for (var i = 0; i < 30; i++) {
                uexLog.sendLog('jq', String(i));
                $('body').html('<p>render ' + i + '</p>');
                if (i % 3 === 0) { $(document.body).empty().append('<iframe></iframe>'); }
            }
        };
        </script>)"));
    ASSERT_TRUE(harness.loadAndWait(jquery));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->events.size() >= 30; }))
        << recorder->events.size();
    settle();
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) {
        expected.push_back("jq|" + std::to_string(i));
    }
    EXPECT_EQ(recorder->without("clean"), expected);
    EXPECT_EQ(pageText("document.body.textContent"), "render 29");

    recorder->events.clear();
    auto react = harness.writePage("react.html", page(R"(
        <script src="react.js"></script><script src="react-dom.js"></script>)",
                                                      R"(<div id="root"></div><script>
        var e = React.createElement;
        function Counter(props) {
            var state = React.useState(0);
            var count = state[0];
            var setCount = state[1];
            React.useEffect(function () {
                uexLog.sendLog('render', String(count));
                if (count < 19) { setCount(count + 1); }
            }, [count]);
            return e('p', null, 'count ' + count);
        }
        window.uexOnload = function () {
            document.body.innerHTML = '<div id="root"></div>';
            ReactDOM.createRoot(document.getElementById('root')).render(e(Counter));
        };
        </script>)"));
    ASSERT_TRUE(harness.loadAndWait(react));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->without("clean").size() >= 20; }))
        << ::testing::PrintToString(recorder->events);
    settle();
    expected.clear();
    for (int i = 0; i < 20; ++i) {
        expected.push_back("render|" + std::to_string(i));
    }
    EXPECT_EQ(recorder->without("clean"), expected);
    EXPECT_EQ(pageText("document.getElementById('root').textContent"), "count 19");
}

// Statements the native side sends into a page never throw there: events a page has no
// handler for, callbacks of commands of a page that has gone, a page without our script.
TEST_F(BridgeRoadE2ETest, APageWithAnErrorHandlerSeesNoErrorOfOurs) {
    auto url = harness.writePage("errors.html", page(R"(<script>
        window.errors = [];
        window.onerror = function (message) { window.errors.push(String(message)); };
        </script>)",
                                                     R"(<script>
        window.uexOnload = function () { uexLog.sendLog('loaded'); };
        </script>)"));
    ASSERT_TRUE(harness.loadAndWait(url));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->has("loaded"); }));
    recorder->jsSuccessWithName("uexLog.cbNothing", kNoOpId, DataType::Text,
                                std::optional<std::string>("x"));
    recorder->jsFailedWithOpId(kNoOpId, Fault(1240001));
    for (const char* event :
         {"if(typeof uexWidget==='object'&&typeof "
          "uexWidget.onTerminate==='function'){uexWidget.onTerminate();}",
          "if(typeof "
          "uexWindow==='object'&&uexWindow.onStateChange!=null){uexWindow.onStateChange(0);}"}) {
        harness.view().evaluateScript(event);
    }
    settle();
    EXPECT_EQ(pageText("window.errors.join('\\n')"), "");
}

// A page of another origin, in a frame of a widget page or reached by a link from it, gets
// no plug-in objects, and its messages and command navigations reach no plug-in; the
// widget's own page still can.
TEST_F(BridgeRoadE2ETest, APageOfAnotherOriginCanNeitherCallAPlugInNorLeaveAFile) {
    const fs::path docs = fs::path(harness.home()) / "Documents";
    auto target = [&](const std::string& name) { return (docs / name).string(); };
    LoopbackPages foreign;
    auto attack = [&](const std::string& tag) {
        return R"(<script>
            var report = [typeof uexFileMgr, typeof uex];
            var handlers = window.webkit && window.webkit.messageHandlers;
            if (handlers && handlers.tesseraBridge) {
                handlers.tesseraBridge.postMessage(['', 'uex://uexFileMgr.createFile?1&' +
                    encodeURIComponent(')" +
               target(tag + "-message.txt") + R"(')]);
                handlers.tesseraBridge.postMessage(['0123456789abcdef0123456789abcdef',
                    'uex://uexLog.sendLog?)" +
               tag + R"(-forged']);
                report.push('posted');
            }
            try { window.uex = {queue: {commands: [['uex://uexLog.sendLog?)" +
               tag + R"(-queued']]}}; } catch (e) {}
            var frame = document.createElement('iframe');
            frame.src = 'uex://uexFileMgr.createFile?2&' + encodeURIComponent(')" +
               target(tag + "-frame.txt") + R"(');
            document.body.appendChild(frame);
            setTimeout(function () {
                location.href = 'uex://uexFileMgr.createFile?3&' + encodeURIComponent(')" +
               target(tag + "-direct.txt") + R"(');
                setTimeout(function () {
                    document.title = 'tried ' + report.join(' ');
                    if (window.parent !== window) { window.parent.postMessage(document.title, '*'); }
                }, 200);
            }, 50);
            </script>)";
    };
    foreign.setPage("/framed.html", page("", "<p>framed</p>" + attack("framed")));
    foreign.setPage("/page.html", page("", "<p>foreign</p>" + attack("top")));

    auto widgetPage = harness.writePage("widget.html", page("", R"(
        <a id="away" href=")" + foreign.url("/page.html") + R"(">away</a>
        <script>
        window.framed = '';
        window.addEventListener('message', function (event) { window.framed = String(event.data); });
        window.uexOnload = function () {
            var frame = document.createElement('iframe');
            frame.src = ')" + foreign.url("/framed.html") + R"(';
            document.body.appendChild(frame);
            uexFileMgr.createFile('9', ')" + target("widget-1.txt") +
                                                                    R"(');
        };
        </script>)"));
    ASSERT_TRUE(harness.loadAndWait(widgetPage));
    ASSERT_TRUE(harness.runUntil([&] { return pageText("window.framed").rfind("tried", 0) == 0; }));
    EXPECT_EQ(pageText("window.framed"), "tried undefined undefined posted");

    ASSERT_TRUE(harness.runUntil([&] {
        return pageText(
                   "document.getElementById('away') ? (document.getElementById('away').click(), "
                   "'y') : 'n'") == "y";
    }));
    ASSERT_TRUE(
        harness.runUntil([&] { return pageText("document.title").rfind("tried", 0) == 0; }));
    EXPECT_EQ(pageText("document.title"), "tried undefined undefined posted");
    EXPECT_FALSE(harness.view().pageMayUseBridge());
    // Navigations within the foreign page drain nothing into the plug-ins either.
    pageText("location.hash = '#x'; 'ok'");
    settle(std::chrono::milliseconds(500));

    EXPECT_TRUE(fs::exists(target("widget-1.txt")));
    for (const char* tag : {"framed", "top"}) {
        for (const char* road : {"-message.txt", "-frame.txt", "-direct.txt"}) {
            EXPECT_FALSE(fs::exists(target(std::string(tag) + road))) << tag << road;
        }
    }
    EXPECT_TRUE(recorder->without("clean").empty()) << ::testing::PrintToString(recorder->events);

    // Back on a page of the application, the bridge works again.
    ASSERT_TRUE(harness.loadAndWait(harness.writePage("again.html", page("", R"(<script>
        window.uexOnload = function () {
            uexFileMgr.createFile('1', ')" + target("widget-2.txt") + R"(');
            uexLog.sendLog('again');
        };
        </script>)"))));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->has("again"); }));
    EXPECT_TRUE(fs::exists(target("widget-2.txt")));
}

}  // namespace
}  // namespace tessera
