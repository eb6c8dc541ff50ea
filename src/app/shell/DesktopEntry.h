#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// What the desktop entry of a bundle says, so that the desktop (and `gio open myapp://...`)
// starts `tessera run BUNDLE [--home DIR] URI` for the bundle's URL schemes.
struct DesktopEntry {
    std::string applicationId;  // the file is <applicationId>.desktop
    std::string name;
    // The program and its arguments before the URI, each as it is (they are quoted here).
    std::vector<std::string> command;
    std::vector<std::string> schemes;
    std::string icon;  // an absolute path, or empty

    // The text of the .desktop file: Exec ends with %u, MimeType lists
    // x-scheme-handler/<scheme> for every scheme, X-Purism-FormFactor lets phone shells
    // show it.
    std::string text() const;
};

// One argument of an Exec line: quoted in double quotes when it holds anything but plain
// path characters (spaces, Chinese characters, quotes, ...), with '"', '`', '$' and '\'
// escaped inside, '%' written "%%", and then escaped again as a desktop-file string
// value (a backslash is written twice).
std::string desktopExecArgument(std::string_view argument);

}  // namespace tessera
