#pragma once

#include <gtk/gtk.h>

#include "view/View.h"

namespace tessera::gtk {

// Mirrors the core's view tree into GTK widgets: every view becomes a box that places
// its children at their frames, in their order (the last one in front), draws its
// background colour, hides with the view and plays transitions from snapshots of its
// old and new picture. A browser view's box holds its web view, an image view's box a
// picture and a label view's box a label.
void installViewPeers();

// The widget of a view, for mounting the root of the tree in a window.
GtkWidget* widgetForView(View& view);

// Shows a widget of the backend's own as the content of a plain view (one without a
// page, picture or label), filling it; null removes it. False for other views.
bool hostWidget(View& view, GtkWidget* widget);

// The root of the tree as a window's content, with a place where the pages of browser
// views that are not in the tree yet (a window, sibling or popover loading before it is
// shown) are laid out at their frames' size, unseen and untouchable.
GtkWidget* mountRoot(View& root);

}  // namespace tessera::gtk
