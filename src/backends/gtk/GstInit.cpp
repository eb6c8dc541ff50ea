/*
 * Initialises GStreamer without passing on any command line arguments.
 */
#include "backends/gtk/GstInit.h"

#include <gst/gst.h>

namespace tessera::gtk {

void initMedia() {
    gst_init(nullptr, nullptr);
}

}  // namespace tessera::gtk
