// The command line refuses what cannot work with one clear line and a failing exit
// status: sources with faults are not packed, folders that are not packed bundles, bundles
// packed with other settings and main widgets without a start page are not run, and a
// start page that fails or does not load in time ends --exit-after-load with status 1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RunnerProcess.h"
#include "TestFiles.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

// Both streams are joined, so a test that compares the whole text also proves that neither stream
// carried anything more. The status stays -1 until a run fills it in.
struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Runs `tessera ARGUMENTS` to its end.
ToolRun runTool(std::vector<std::string> arguments) {
    // The program's path comes first in the list and the subcommand with its options follows, so
    // callers begin with "pack", "run" or "keygen".
    std::vector<std::string> command = {TESSERA_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    testing::ProgramRun run = testing::runProgram(std::move(command));
    // All of standard output comes before all of standard error, whatever order the program wrote
    // them in. Compare or search the text, but read no timing from it.
    return {run.status, run.out + run.err};
}

// Each pack command in this file uses these settings, so a bundle built here differs from the
// settings of another only when a test brings its own.
const std::string kSettings = std::string(TESSERA_FIXTURES_DIR) + "/settings/dev-settings.json";
const std::string kBridgeScript = std::string(TESSERA_RESOURCES_DIR) + "/uex.js";

// The content goes into the widget element unescaped, so callers must pass well-formed XML. For
// example, `<icon src="a.png"/>` gives a valid config that names no start page.
std::string mainConfig(const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget appId=\"clitest\" "
           "version=\"1.0\">\n\t<name>CLI</name>\n\t" +
           content + "\n</widget>\n";
}

// Packs a one-page bundle whose main widget's start page is the content element given.
std::string packBundle(const testing::TempDir& scratch, const std::string& name,
                       const std::string& content) {
    // The name keeps bundles in one scratch folder apart: "web0" is packed from web0-src into
    // web0.app. Two calls with the same name and folder would share both paths.
    const std::string src = scratch / (name + "-src");
    testing::writeFile(src + "/Info.json", R"({"CFBundleIdentifier": "org.tessera.clitest"})");
    testing::writeFile(src + "/widget/config.xml", mainConfig(content));
    // The page is written even when the content element points at a web address, so the source is
    // complete in either case.
    testing::writeFile(src + "/widget/index.html", "<html><body>cli</body></html>");
    const std::string bundle = scratch / (name + ".app");
    ToolRun packed =
        runTool({"pack", src, bundle, "--settings", kSettings, "--bridge-script", kBridgeScript});
    // This is EXPECT because gtest's ASSERT macros return nothing and cannot be used in a function
    // that returns a value. After a failed pack the path still comes back, and the caller's own
    // checks then fail too.
    EXPECT_EQ(packed.status, 0) << packed.output;
    return bundle;
}

// Three files each carry a different fault, and a single run must report all of them. A packer
// that stopped at the first fault would fail here.
TEST(CommandLineE2E, PackListsEveryProblemWithItsFileAndWritesNothing) {
    testing::TempDir scratch;
    const std::string src = scratch / "src";
    // Valid JSON, so only the missing identifier is at fault.
    testing::writeFile(src + "/Info.json", R"({"CFBundleName": "no identifier"})");
    // The widget element is never closed, which makes this a parse error and not a missing
    // element.
    testing::writeFile(src + "/widget/config.xml",
                       "<widget appId=\"m\"><content src=\"index.html\"/>");
    // Well-formed XML without a content element, in a plugin's folder: plugin configs are checked
    // as well as the main one.
    testing::writeFile(src + "/widget/plugin/p/config.xml", "<widget appId=\"p\"/>");
    const std::string bundle = scratch / "Out.app";
    ToolRun run =
        runTool({"pack", src, bundle, "--settings", kSettings, "--bridge-script", kBridgeScript});
    EXPECT_EQ(run.status, 1);
    // Each line is searched for on its own, so the order of the messages is free and further text
    // does not fail the test.
    for (const std::string& line : {
             "tessera pack: " + src + "/Info.json: has no \"CFBundleIdentifier\" text",
             "tessera pack: " + src + "/widget/config.xml: not well-formed XML",
             "tessera pack: " + src + "/widget/plugin/p/config.xml: names no start page",
             "tessera pack: nothing was written to " + bundle,
         }) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\nin:\n" << run.output;
    }
    // Not even a partly written bundle folder may be left behind.
    EXPECT_FALSE(g_file_test(bundle.c_str(), G_FILE_TEST_EXISTS));
}

TEST(CommandLineE2E, RunRefusesWhatCannotWorkWithOneLineNamingTheCause) {
    testing::TempDir scratch;
    // The bundle is packed with a good start page and its config is overwritten afterwards.
    // Packing refuses a config without a start page, as the test above shows for a plugin, so the
    // fault has to be put into the finished bundle.
    const std::string noStart = packBundle(scratch, "nostart", "<content src=\"index.html\"/>");
    testing::writeFile(noStart + "/widget/config.xml", mainConfig("<icon src=\"a.png\"/>"));
    const std::string missingPage = packBundle(scratch, "missing", "<content src=\"index.html\"/>");
    // The config still names index.html, but the file is gone, which must give a different message
    // from a config that names no page.
    g_remove((missingPage + "/widget/index.html").c_str());
    const std::string other = scratch / "other-settings.json";
    // Writes a fresh settings file that the bundle in the fourth case was not packed with. ASSERT
    // stops the test here, since that case would otherwise fail for want of the file.
    ASSERT_EQ(runTool({"keygen", other}).status, 0);

    struct Case {
        std::vector<std::string> arguments;
        // The message without the "tessera run: " in front and the newline at its end, which the
        // loop adds.
        std::string line;
    };
    const std::string sourceFolder = std::string(TESSERA_FIXTURES_DIR) + "/widgets/app-src";
    const std::string unpacked = std::string(TESSERA_FIXTURES_DIR) + "/bundles/windows";
    const Case cases[] = {
        // A source folder runs once it has settings to be packed with.
        {{sourceFolder},
         sourceFolder +
             " is a source folder without settings.json: give --settings FILE, or write one "
             "with tessera keygen " +
             sourceFolder + "/settings.json"},
        {{unpacked},
         unpacked +
             " is a source folder without settings.json: give --settings FILE, or write one "
             "with tessera keygen " +
             unpacked + "/settings.json"},
        {{scratch / "nothing.app"}, scratch / "nothing.app is not a folder"},
        {{testBundle("windows"), "--settings", other},
         "the bundle " + testBundle("windows") +
             " was packed with other settings: its bridge script does not decrypt with the "
             "settings in use (" +
             testBundle("windows") + "/Settings.json with " + other + " over it)"},
        {{noStart},
         "the main widget has no start page: " + noStart +
             "/widget/config.xml names no start page (<content src=\"index.html\"/>)"},
        {{missingPage},
         "the main widget has no start page: " + missingPage +
             "/widget/config.xml names the start page \"index.html\", which is "
             "not in " +
             missingPage + "/widget"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"run"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // A home in the scratch folder keeps the user's own data out of the test, and
        // --exit-after-load lets a bundle that is wrongly accepted end by itself.
        arguments.insert(arguments.end(), {"--home", scratch / "home", "--exit-after-load"});
        ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 1) << c.line << "\n" << run.output;
        // Equality over both streams, not a search: a second line or a stray warning fails the
        // case.
        EXPECT_EQ(run.output, "tessera run: " + c.line + "\n") << "exactly one line";
    }
}

// A loopback port that accepts connections and never answers, or one that refuses them.
class Port {
  public:
    // The address starts zeroed, so the bind asks for port 0 and the kernel picks a free port.
    // Tests can therefore run side by side without agreeing on numbers.
    explicit Port(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        // Reads back the port the kernel chose, which is known only after the bind.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            // Nothing ever calls accept. The kernel itself completes connections for a listening
            // socket, so a client connects and then waits for a reply that never comes.
            listen(fd_, 8);
        }
    }
    // The socket stays bound until here even when it does not listen, so no other program is given
    // the number while a test counts on it being refused. A Port must outlive the runs that use
    // its address.
    ~Port() { close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(CommandLineE2E, ExitAfterLoadFailsWithTheReasonWhenTheStartPageDoesNotLoad) {
    testing::TempDir scratch;
    Port silent(true);
    Port closed(false);
    struct Case {
        std::string page;
        // Seconds, as text for --load-timeout. The silent port needs a short limit because the run
        // lasts until it expires; the others get 120 so that the failure itself ends them.
        std::string timeout;
        std::string reason;
    };
    const Case cases[] = {
        {silent.url(), "3",
         "tessera run: the start page " + silent.url() +
             " did not load within 3 s (--load-timeout changes the limit)"},
        // A refused connection fails long before the limit; the engine may take a few
        // seconds to say so on a busy machine.
        {closed.url(), "120", "tessera run: the start page " + closed.url() + " failed to load"},
        // Port 9 is one the engine refuses to use: it shows an empty page instead.
        {"http://127.0.0.1:9/", "120",
         "tessera run: the start page http://127.0.0.1:9/ failed to load"},
    };
    for (const Case& c : cases) {
        // The distance from the start of the array is the case's index, giving web0, web1 and
        // web2, so each case has its own bundle.
        const std::string bundle = packBundle(scratch, "web" + std::to_string(&c - cases),
                                              "<content src=\"" + c.page + "\"/>");
        RunnerProcess runner({bundle, "--exit-after-load", "--load-timeout", c.timeout});
        ASSERT_TRUE(runner.started());
        // The exit is awaited before the lines are read, so the checks below look at a finished
        // run.
        EXPECT_EQ(runner.waitForExit(), 1) << c.page;
        bool reported = false;
        for (const std::string& line : runner.lines()) {
            // The reason must be a whole line, but other lines may stand around it, unlike in the
            // refusals above.
            reported = reported || line == c.reason;
            // A page that failed must never be announced as loaded as well.
            EXPECT_EQ(line.find("front page loaded"), std::string::npos) << line;
        }
        // Gathered only to show the full output when the reason is missing.
        std::string output;
        for (const std::string& line : runner.lines()) {
            output += line + "\n";
        }
        EXPECT_TRUE(reported) << c.reason << "\nin:\n" << output;
    }
}

}  // namespace
}  // namespace tessera
