// Command URLs as a page sends them: each line of the input is read at the edge of the
// bridge (CommandUrl::parse, which splits with BUtility::convertToArray) and, when it is a
// command, dispatched to the registry of the main page of a running browser: the real 25
// plug-ins on the in-memory doubles, in a fresh temporary home for every input. Dialogs a
// command opens are answered, and the main loop runs between commands, so replies,
// timers and closing windows run too.
//
// The plug-ins act for real (they write, remove and unpack files; they open sockets), so
// this fuzzer refuses to start unless the file system outside the temporary folder is
// read-only and there is no network: tools/run-fuzzers.sh runs it that way.

#include <sys/statvfs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/BridgeScript.h"
#include "bridge/Command.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "doubles/FakeWebContent.h"
#include "doubles/RecordingAppControl.h"
#include "doubles/ScriptedFilePicker.h"
#include "doubles/TestPlatform.h"
#include "util/BUtility.h"
#include "widget/WWidgetMgr.h"

namespace {

using namespace tessera;

// At most this many commands of one input run, so an input stays quick.
constexpr int kMaxCommands = 16;

bool rootIsReadOnly() {
    struct statvfs root {};
    return statvfs("/", &root) == 0 && (root.f_flag & ST_RDONLY) != 0;
}

// The edge must agree with the splitting it is defined by.
void checkAgainstConvertToArray(std::string_view url, const CommandUrl& parsed) {
    if (parsed.kind != CommandUrl::Kind::Command) {
        return;
    }
    auto array = BUtility::convertToArray(url);
    if (!array || array->size() < 3 || (*array)[1] != parsed.command.object ||
        (*array)[2] != parsed.command.method || *array != parsed.command.toArray()) {
        std::fprintf(stderr, "command and convertToArray disagree\n");
        std::abort();
    }
}

void runCommands(std::string_view input) {
    testing::TestPlatform test;
    testing::RecordingAppControl appControl;
    testing::ScriptedFilePicker filePicker;
    Platform services = platform();
    services.appControl = &appControl;
    services.filePicker = &filePicker;
    setPlatform(services);

    test.writeBundleFile("widget/config.xml",
                         "<widget appId=\"main1\" version=\"1.0\" channelCode=\"c\"><name>W</name>"
                         "<content src=\"index.html\"/></widget>");
    test.writeBundleFile("widget/index.html", "<html>main</html>");
    test.writeBundleFile("widget/data.txt", "line one\nline two, \xE4\xBD\xA0\xE5\xA5\xBD\n");

    {
        WWidgetMgr manager;
        EBrowserController controller;
        controller.mwWgtMgr = &manager;
        controller.loadView();
        EBrowserView& root =
            *controller.widgetContainer()->meRootBrwWndContainer->meRootBrwWnd->meBrwView;
        static_cast<testing::FakeWebContent&>(root.content()).completeLoad();
        test.mainLoop.advance(3000);

        int commands = 0;
        while (!input.empty() && commands < kMaxCommands) {
            size_t end = input.find('\n');
            std::string_view line = input.substr(0, end);
            input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

            CommandUrl parsed = CommandUrl::parse(line);
            checkAgainstConvertToArray(line, parsed);
            if (parsed.kind != CommandUrl::Kind::Command) {
                continue;
            }
            ++commands;
            // The root view stays for the life of the controller; commands that close
            // windows or finish widgets act on others, or are refused for the root.
            root.meUExManager->doAction(parsed.command);
            while (test.dialogs.openCount() > 0) {
                if (!test.dialogs.answer(static_cast<int>(line.size() % 3), std::string(line))) {
                    break;
                }
            }
            test.mainLoop.advance(50);
        }
        test.mainLoop.advance(1000);
    }
    // Whatever the closing windows left for later goes now, before the doubles do.
    test.mainLoop.advance(1000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!rootIsReadOnly() && std::getenv("TESSERA_FUZZ_UNCONFINED") == nullptr) {
        std::fprintf(stderr,
                     "fuzz_CommandUrl runs the plug-ins for real and may write or remove any "
                     "file it names: run it through tools/run-fuzzers.sh (read-only root, no "
                     "network), or set TESSERA_FUZZ_UNCONFINED=1 inside a throw-away machine.\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedBridgeScriptOverride noBridge{std::nullopt};
    runCommands(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
