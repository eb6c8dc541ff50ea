#pragma once

namespace tessera::gtk {

// The script world the scroll reporter runs in, and the name of its message handler.
inline constexpr const char* kScrollScriptWorld = "tessera-scroll";
inline constexpr const char* kScrollMessageHandler = "tesseraScroll";

// While asked to, reports the page's scroll position, content height and viewport height
// to the handler (objects {y, h, vh}, with end: true when a drag ends); draws drags beyond
// the page's edges while bouncing is on, and keeps the content inset the native side sets
// through tesseraScroll.configure(bounces, top, bottom, seconds, report).
extern const char* const kPageScrollScript;

}  // namespace tessera::gtk
