/*
 * Checks how a program's command is written into a desktop entry and that GLib reads it back
 * unchanged. Single arguments go through desktopExecArgument and are compared as exact strings.
 * Then a whole DesktopEntry is turned into text, loaded as a key file, has its field codes
 * expanded and is split like a shell command, which must give the original command with the URI
 * added at the end.
 */
#include "app/shell/DesktopEntry.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "util/GLibPtr.h"

namespace tessera {
namespace {

TEST(DesktopEntry, ExecArgumentsAreQuotedWhereTheyMustBe) {
    EXPECT_EQ(desktopExecArgument("/usr/bin/tessera"), "/usr/bin/tessera");
    EXPECT_EQ(desktopExecArgument("/home/u/My Apps/支付.app"), "\"/home/u/My Apps/支付.app\"");
    // Two layers of escaping add up here: quoting puts a backslash before each of these
    // characters, and the key file string doubles every backslash. A double quote therefore comes
    // out behind two backslashes, and a single backslash comes out as four.
    EXPECT_EQ(desktopExecArgument("a\"b$c`d\\e"), "\"a\\\\\"b\\\\$c\\\\`d\\\\\\\\e\"");
    EXPECT_EQ(desktopExecArgument("100%"), "\"100%%\"");
    EXPECT_EQ(desktopExecArgument(""), "\"\"");
}

// GLib reads the entry back to the same program and arguments, with the URI last.
TEST(DesktopEntry, GioReadsTheCommandBackAsWritten) {
    DesktopEntry entry{"org.example.app.h12345678",
                       "My App",
                       {"/opt/t essera/tessera", "run", "/home/u/My Apps/支付 \"x\" $HOME.app",
                        "--home", "/home/u/100% data"},
                       {"myapp", "myapp-pay"},
                       "/home/u/My Apps/icon.png"};
    const std::string text = entry.text();
    EXPECT_NE(text.find("MimeType=x-scheme-handler/myapp;x-scheme-handler/myapp-pay;\n"),
              std::string::npos);
    EXPECT_NE(text.find("X-Purism-FormFactor=Workstation;Mobile;\n"), std::string::npos);
    EXPECT_NE(text.find("Icon=/home/u/My Apps/icon.png\n"), std::string::npos);

    GUniquePtr<GKeyFile> file(g_key_file_new());
    ASSERT_TRUE(
        g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
    GUniqueString exec(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr));
    ASSERT_TRUE(exec);
    // Expand %u the way the launcher does, then split like a shell.
    std::string line = exec.get();
    // The URI goes in while a literal percent sign is still doubled, so the two cannot be
    // confused.
    line.replace(line.rfind("%u"), 2, "myapp://safepay/?a=1");
    std::string unescaped;
    for (size_t i = 0; i < line.size(); ++i) {
        // A doubled percent sign shrinks to one: "100%% data" becomes "100% data".
        if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') {
            ++i;
        }
        unescaped += line[i];
    }
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(unescaped.c_str(), nullptr, &argv, nullptr)) << unescaped;
    GUniqueStrv owned(argv);
    std::vector<std::string> parsed(argv, argv + g_strv_length(argv));
    std::vector<std::string> expected = entry.command;
    expected.push_back("myapp://safepay/?a=1");
    EXPECT_EQ(parsed, expected);
}

}  // namespace
}  // namespace tessera
