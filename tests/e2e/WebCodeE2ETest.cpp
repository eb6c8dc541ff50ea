// What the container gives ordinary web code, in the real runner: each application's own
// web data in its home, page dialogs on the automation socket, the bridge before the load
// event, new windows handed to the browser, and a screen that is the device's.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "UrlHandlers.h"

namespace tessera {
namespace {

// What a run of the web data page found, as {local, indexed, cookie}. The page then asks
// to leave the application, and the user says yes: the runner ends as a user ends it.
nlohmann::json seenOf(RunnerProcess& runner, const std::string& socketPath) {
    EXPECT_TRUE(runner.waitForLine("\"webdata kept ")) << runner.loggedText("webdata", "failed");
    const std::string seen = runner.loggedText("webdata", "seen ");
    // The dialog is on screen once the command has been dispatched.
    EXPECT_TRUE(runner.waitForLine("\"uexTessera\",\"exit\""));
    testing::ScreenControl control(socketPath);
    EXPECT_EQ(control.command("press 退出"), "ok");
    EXPECT_EQ(runner.waitForExit(), 0);
    return nlohmann::json::parse(seen.substr(std::string("seen ").size()), nullptr, false);
}

RunnerProcess::Environment control(const std::string& socketPath) {
    return {{"TESSERA_DIALOG_CONTROL", socketPath}};
}

TEST(WebCodeE2E, EachApplicationKeepsItsOwnWebDataInItsHome) {
    testing::TempDir homes;
    const std::string homeA = homes / "a";
    const std::string homeB = homes / "b";
    const nlohmann::json nothing = {{"local", nullptr}, {"indexed", nullptr}, {"cookie", ""}};
    std::string keptByA;
    {
        RunnerProcess first({testBundle("webdata"), "--trace-bridge"}, RunnerProcess::InHome{homeA},
                            control(homes / "a.socket"));
        ASSERT_TRUE(first.started());
        EXPECT_EQ(seenOf(first, homes / "a.socket"), nothing);
        keptByA = first.loggedText("webdata", "kept ");
    }
    // Another application in another home finds none of it.
    {
        RunnerProcess other({testBundle("webdata-other"), "--trace-bridge"},
                            RunnerProcess::InHome{homeB}, control(homes / "b.socket"));
        ASSERT_TRUE(other.started());
        EXPECT_EQ(seenOf(other, homes / "b.socket"), nothing);
    }
    // The first finds its own again, in its home.
    RunnerProcess again({testBundle("webdata"), "--trace-bridge"}, RunnerProcess::InHome{homeA},
                        control(homes / "again.socket"));
    ASSERT_TRUE(again.started());
    const nlohmann::json kept =
        nlohmann::json::parse(keptByA.substr(std::string("kept ").size()), nullptr, false);
    ASSERT_TRUE(kept.is_object()) << keptByA;
    ASSERT_TRUE(kept["local"].is_string()) << keptByA;
    const nlohmann::json mine = kept["local"];
    EXPECT_EQ(
        seenOf(again, homes / "again.socket"),
        (nlohmann::json{
            {"local", mine}, {"indexed", mine}, {"cookie", "token=" + mine.get<std::string>()}}));
    EXPECT_TRUE(g_file_test((homeA + "/Library/WebKit/Data").c_str(), G_FILE_TEST_IS_DIR));
}

// A loopback HTTP server that holds every request it gets, unanswered, until release():
// an image it serves keeps its page's load event back for as long as the test wants.
class HoldingServer {
  public:
    HoldingServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        if (pipe(release_) != 0) {
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~HoldingServer() {
        release();
        if (thread_.joinable()) {
            thread_.join();
        }
        close(listener_);
        close(release_[0]);
    }
    int port() const { return port_; }
    int requests() const { return requests_; }
    // Waits until the server holds at least `count` requests: the page asks for its
    // image while it is parsed, but the request may reach the server after the page has
    // already spoken.
    bool waitForRequests(int count, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return requests_ >= count; });
    }
    void release() {
        if (release_[1] >= 0) {
            close(release_[1]);
            release_[1] = -1;
        }
    }

  private:
    void serve() {
        std::vector<int> held;
        while (true) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {release_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || (fds[1].revents != 0)) {
                break;
            }
            if (fds[0].revents & POLLIN) {
                int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    held.push_back(client);
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++requests_;
                    arrived_.notify_all();
                }
            }
        }
        static constexpr char kGone[] =
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        for (int client : held) {
            (void)!write(client, kGone, sizeof kGone - 1);
            close(client);
        }
        // Later connections are refused instead of waiting for ever.
        shutdown(listener_, SHUT_RDWR);
    }

    int listener_ = -1;
    int port_ = 0;
    int release_[2] = {-1, -1};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::thread thread_;
};

// The page the test writes into the widget's data folder: it issues a command at
// DOMContentLoaded, while its image is still held, and says when the answer came and when
// the load event did.
std::string slowPage(int port) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><script>\n"
           "function report(t){uexLog.sendLog('webcode '+t);}\n"
           "document.addEventListener('DOMContentLoaded',function(){\n"
           "  uexFileMgr.cbGetFileRealPath=function(o,t,d){report('answered "
           "'+document.readyState);};\n"
           "  uexFileMgr.getFileRealPath('wgt://x');\n"
           "});\n"
           "window.addEventListener('load',function(){report('loaded');});\n"
           "function shown(){return screen.width+'x'+screen.height+' '+screen.availWidth+'x'+"
           "screen.availHeight+' '+screen.orientation.type+' '+screen.orientation.angle;}\n"
           "report('screen '+shown());\n"
           "screen.orientation.addEventListener('change',function(){report('turned '+shown());});\n"
           "</script></head><body><img src=\"http://127.0.0.1:" +
           std::to_string(port) + "/held.png\"></body></html>";
}

TEST(WebCodeE2E, TheBridgeIsThereBeforeTheLoadEventAndNewWindowsGoToTheBrowser) {
    testing::TempDir folder;
    const std::string home = folder / "home";
    HoldingServer server;
    ASSERT_NE(server.port(), 0);
    const std::string data = home + "/Documents/apps/testwebcode";
    std::filesystem::create_directories(data);
    ASSERT_TRUE(g_file_set_contents((data + "/slow.html").c_str(), slowPage(server.port()).c_str(),
                                    -1, nullptr));
    testing::UrlHandlers handlers({"https"});
    RunnerProcess runner({testBundle("webcode"), "--trace-bridge"}, RunnerProcess::InHome{home},
                         handlers.environment());
    ASSERT_TRUE(runner.started());

    // The plug-in objects are defined before the page's own scripts run.
    ASSERT_TRUE(runner.waitForLine("\"webcode parsing "));
    EXPECT_EQ(runner.loggedText("webcode", "parsing "), "parsing object loading");

    // window.open and a link with target=_blank hand web addresses to the user's browser;
    // anything else is refused with a console line.
    ASSERT_TRUE(runner.waitForLine("\"webcode opened\""));
    EXPECT_EQ(handlers.waitForUris("https", 2),
              (std::vector<std::string>{"https://example.org/opened?x=1",
                                        "https://example.org/from-a-link"}));
    EXPECT_TRUE(runner.waitForLine("a page asked for a new window for file:///etc/hostname"));

    // A popover, which hears no uexOnload, waits on uex.ready.
    ASSERT_TRUE(runner.waitForLine("\"webcode popover "));
    EXPECT_EQ(runner.loggedText("webcode", "popover "), "popover ready function");

    // A command sent at DOMContentLoaded is answered while the image is still held.
    ASSERT_TRUE(runner.waitForLine("\"webcode answered "));
    EXPECT_EQ(runner.loggedText("webcode", "answered "), "answered interactive");
    EXPECT_EQ(runner.lineIndexOf("\"webcode loaded\""), RunnerProcess::npos);
    EXPECT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    EXPECT_EQ(server.requests(), 1);
    server.release();
    EXPECT_TRUE(runner.waitForLine("\"webcode loaded\""));

    // The page sees the phone's screen, and Ctrl+Right sent to the focused page view turns
    // it.
    EXPECT_EQ(runner.loggedText("webcode", "screen "), "screen 320x480 320x480 portrait-primary 0");
    int status = -1;
    const std::string press =
        "xdotool search --sync --limit 1 --name '^Web code test$' windowfocus --sync "
        "key --clearmodifiers ctrl+Right";
    ASSERT_TRUE(g_spawn_command_line_sync(press.c_str(), nullptr, nullptr, &status, nullptr));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(runner.waitForLine("\"webcode turned "));
    EXPECT_EQ(runner.loggedText("webcode", "turned "),
              "turned 480x320 480x320 landscape-secondary 270");
}

TEST(WebCodeE2E, APagesOwnDialogsAreTheApplicationsAndAnswerThePage) {
    testing::TempDir folder;
    const std::string socketPath = folder / "dialogs";
    RunnerProcess runner({testBundle("pagedialogs"), "--trace-bridge"}, control(socketPath));
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"dialogs alert asked\""));
    testing::ScreenControl dialogs(socketPath);
    ASSERT_TRUE(dialogs.connected());
    // The page waits on its alert until it is listed: ask until it is.
    auto listed = [&dialogs](const std::string& expected) {
        for (int tries = 0; tries < 200; ++tries) {
            std::vector<std::string> shown = dialogs.list();
            if (!shown.empty()) {
                return shown == std::vector<std::string>{expected};
            }
            g_usleep(20000);
        }
        return false;
    };
    // An alert has no cancel button: Escape leaves it open.
    ASSERT_TRUE(listed("Page dialogs test\tSaved.\t确定"));
    EXPECT_EQ(dialogs.command("escape"), "ok");
    EXPECT_EQ(dialogs.list(), std::vector<std::string>{"Page dialogs test\tSaved.\t确定"});
    EXPECT_EQ(dialogs.command("press 确定"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"dialogs alert answered\""));

    ASSERT_TRUE(listed("Page dialogs test\tDelete the note?\t确定\t取消"));
    EXPECT_EQ(dialogs.command("press 确定"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"dialogs confirm answered "));
    EXPECT_EQ(runner.loggedText("dialogs", "confirm answered "), "confirm answered true");
    // Escape answers a confirm's cancel button.
    ASSERT_TRUE(listed("Page dialogs test\tReally?\t确定\t取消"));
    EXPECT_EQ(dialogs.command("escape"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"dialogs second confirm answered "));
    EXPECT_EQ(runner.loggedText("dialogs", "second confirm answered "),
              "second confirm answered false");

    ASSERT_TRUE(listed("Page dialogs test\tYour name?\t确定\t取消"));
    EXPECT_EQ(dialogs.command("type Ann Lee"), "ok");
    EXPECT_EQ(dialogs.command("press 确定"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"dialogs prompt answered "));
    EXPECT_EQ(runner.loggedText("dialogs", "prompt answered "), "prompt answered \"Ann Lee\"");
    ASSERT_TRUE(listed("Page dialogs test\tAgain?\t确定\t取消"));
    EXPECT_EQ(dialogs.command("press 取消"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"dialogs cancelled prompt answered "));
    EXPECT_EQ(runner.loggedText("dialogs", "cancelled prompt answered "),
              "cancelled prompt answered null");
}

}  // namespace
}  // namespace tessera
