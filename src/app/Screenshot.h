#pragma once

#include <gtk/gtk.h>

#include <string>

#include "util/GLibPtr.h"

namespace tessera::app {

// Renders a widget as it is on screen; null when it has no size or draws nothing.
GRefPtr<GdkTexture> renderWidget(GtkWidget* widget, std::string* error);

// Renders the window as it is on screen into a PNG file.
bool saveWindowScreenshot(GtkWidget* window, const std::string& path, std::string* error);

}  // namespace tessera::app
