#pragma once

namespace tessera::gtk {

// Starts GStreamer once, before the first camera or player screen.
void initMedia();

}  // namespace tessera::gtk
