#pragma once

#include <gtk/gtk.h>

namespace tessera::gtk {

// A paintable that shows the newest frame of a stream. Changing the frame redraws it
// without a new layout (a GtkPicture given a new texture each frame would lay itself out
// again every time); only a frame of another size asks for one.
GdkPaintable* framePaintableNew();
void framePaintableSetFrame(GdkPaintable* paintable, GdkTexture* frame);

}  // namespace tessera::gtk
