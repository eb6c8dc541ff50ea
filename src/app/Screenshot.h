#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tessera::app {

// Renders the window as it is on screen into a PNG file.
bool saveWindowScreenshot(GtkWidget* window, const std::string& path, std::string* error);

}  // namespace tessera::app
