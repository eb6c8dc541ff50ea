#pragma once

namespace tessera::app {

// tessera install-desktop-entry BUNDLE [--home DIR] [--uninstall]: registers the bundle's
// URL schemes with the desktop (a .desktop file in $XDG_DATA_HOME/applications), or
// removes that registration.
int runDesktopEntryCommand(int argc, char** argv);

}  // namespace tessera::app
