// uexWindow's sibling views, popovers and dialogs in the real runner: the siblings load
// and show together in the order the main page hears about them, a popover runs a script
// the main page sends it, and a confirm and a prompt shown in the real window are answered
// through the dialog control socket as a user's clicks would answer them.
#include <gtest/gtest.h>

#include <adwaita.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "backends/gtk/AdwDialogs.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

std::string loggedText(const RunnerProcess& runner, const std::string& start) {
    return runner.loggedText("extras", start);
}

using DialogControl = testing::ScreenControl;

TEST(WindowExtrasE2E, BothSiblingsLoadThenShowTogetherTheOtherOneFirst) {
    RunnerProcess runner({testBundle("extras"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // The main page hears each sibling's load, in whichever order they finish; once both
    // have, it shows the top one, and the bottom one is shown along with it, first.
    ASSERT_TRUE(runner.waitForLine("\"extras siblings "));
    const std::string events = loggedText(runner, "siblings ");
    EXPECT_TRUE(events == "siblings load1,load2,show2,show1" ||
                events == "siblings load2,load1,show2,show1")
        << events;
    // Each sibling spans the phone's width at its own height, from the first size its
    // page sees.
    EXPECT_TRUE(runner.waitForLine("\"extras top page 320x50\""));
    EXPECT_TRUE(runner.waitForLine("\"extras bottom page 320x60\""));
    EXPECT_EQ(loggedText(runner, "top page "), "top page 320x50");
    EXPECT_EQ(loggedText(runner, "bottom page "), "bottom page 320x60");
}

TEST(WindowExtrasE2E, APopoverRunsTheScriptTheMainPageSendsIt) {
    RunnerProcess runner({testBundle("extras"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // The popover tells the main page it is ready (evaluateScript into the main view);
    // the main page sends it a script (evaluatePopoverScript), which reports from inside
    // the popover, with the font size the popover was opened with.
    ASSERT_TRUE(runner.waitForLine("\"extras popover ready\""));
    ASSERT_TRUE(runner.waitForLine("\"extras popover ran "));
    EXPECT_EQ(loggedText(runner, "popover ran "),
              "popover ran [sent by the main page] in popover with font 18px");
    // It has the rectangle it was opened with, from the first size its page sees.
    EXPECT_TRUE(runner.waitForLine("\"extras popover page 200x150\""));
    EXPECT_EQ(loggedText(runner, "popover page "), "popover page 200x150");
}

TEST(WindowExtrasE2E, AConfirmAndAPromptAreAnsweredThroughTheRealDialogs) {
    testing::TempDir folder;
    const std::string socketPath = folder / "dialogs";
    RunnerProcess runner({testBundle("extras"), "--trace-bridge"},
                         RunnerProcess::Environment{{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"extras confirm asked\""));
    DialogControl control(socketPath);
    ASSERT_TRUE(control.connected());

    EXPECT_EQ(control.list(),
              std::vector<std::string>{"Extras confirm\tKeep the changes?\tKeep\tDiscard_all"});
    EXPECT_EQ(control.command("press Nope"), "error the newest dialog has no button 'Nope'");
    EXPECT_EQ(control.command("type abc"), "error the newest dialog has no text field");
    EXPECT_EQ(control.command("wave"),
              "error unknown command 'wave' (list, press LABEL, type TEXT, choose PATH, set VALUE, "
              "escape, tap-outside or where)");
    // A dialog is a window of its own, modal: a tap beside it does nothing.
    EXPECT_EQ(control.command("where"), "window");
    EXPECT_EQ(control.command("tap-outside"),
              "error the newest screen is modal: a tap outside it does nothing");
    // The second button, whose label keeps its underscore, answers 1 as an integer.
    EXPECT_EQ(control.command("press Discard_all"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"extras confirm answered 2 1\""));

    // The page asks next for a name; the confirm has gone.
    ASSERT_TRUE(runner.waitForLine("\"extras prompt asked\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{"Extras prompt\tYour name?\tOK\tCancel"});
    EXPECT_EQ(control.command("type Ann\\tLee"), "ok");
    EXPECT_EQ(control.command("press Cancel"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"extras prompt answered "));
    EXPECT_EQ(loggedText(runner, "prompt answered "),
              "prompt answered 1 {\"num\":1,\"value\":\"Ann\\tLee\"}");

    // Escape never chooses a button for the user, and a dialog without a cancel button
    // stays open on it: the page still waits for its answer, and a button gives it.
    ASSERT_TRUE(runner.waitForLine("\"extras last asked\""));
    const std::vector<std::string> last{"Extras last\tDelete everything?\tDelete\tKeep"};
    EXPECT_EQ(control.list(), last);
    EXPECT_EQ(control.command("escape"), "ok");
    EXPECT_EQ(control.list(), last);
    EXPECT_EQ(control.command("press Keep"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"extras last answered 1\""));
    EXPECT_TRUE(control.list().empty());
    EXPECT_EQ(control.command("escape"), "error no dialog is shown");
}

TEST(WindowExtrasE2E, AControlPathThatIsTakenStopsTheRunnerAndKeepsTheFile) {
    testing::TempDir folder;
    const std::string taken = folder / "taken";
    ASSERT_TRUE(g_file_set_contents(taken.c_str(), "keep", -1, nullptr));
    RunnerProcess runner(std::vector<std::string>{testBundle("extras")},
                         RunnerProcess::Environment{{"TESSERA_DIALOG_CONTROL", taken}});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.waitForExit(), 1);
    EXPECT_NE(runner.lineIndexOf("cannot listen for dialog control on '" + taken +
                                 "': the file exists already"),
              RunnerProcess::npos);
    GUniqueString contents;
    char* raw = nullptr;
    ASSERT_TRUE(g_file_get_contents(taken.c_str(), &raw, nullptr, nullptr));
    contents.reset(raw);
    EXPECT_STREQ(contents.get(), "keep");
}

// Every text the dialog shows, in the order of its widgets.
void collectShownTexts(GtkWidget* widget, std::vector<std::string>& texts) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_LABEL(child)) {
            texts.emplace_back(gtk_label_get_text(GTK_LABEL(child)));
        }
        collectShownTexts(child, texts);
    }
}

// In this process: the page's labels are shown as written (an underscore is not taken for
// an access key), a prompt's field starts empty and shows the default value greyed, and a
// dialog leaves the list the automation reads when it goes.
TEST(WindowExtrasE2E, DialogsShowLabelsAsWrittenAndThePromptsPlaceholder) {
    adw_init();
    gtk::AdwDialogs dialogs(nullptr);
    AlertRequest request{"Extras prompt", "Your name?", {"Save_as", "Cancel"}};
    request.hasTextField = true;
    request.textFieldPlaceholder = "a name";
    std::unique_ptr<DialogHandle> handle = dialogs.showAlert(request, nullptr);
    ASSERT_EQ(dialogs.shownDialogs().size(), 1u);
    const gtk::ShownDialog& shown = *dialogs.shownDialogs()[0];

    std::vector<std::string> texts;
    collectShownTexts(GTK_WIDGET(shown.dialog), texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Save_as"), texts.end())
        << "the button shows " << ::testing::PrintToString(texts);
    ASSERT_NE(shown.entry, nullptr);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(shown.entry)), "");
    EXPECT_STREQ(gtk_entry_get_placeholder_text(shown.entry), "a name");

    handle.reset();
    EXPECT_TRUE(dialogs.shownDialogs().empty());
}

}  // namespace
}  // namespace tessera
