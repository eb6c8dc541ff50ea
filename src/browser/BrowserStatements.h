#pragma once

namespace tessera {

// The state events of windows and widgets: the page that went to the background hears
// 1, the page that came to the front hears 0. A page without the bridge hears nothing.
inline constexpr const char* kStateChangeToBackground =
    "if(typeof uexWindow==='object'&&uexWindow.onStateChange!=null)"
    "{uexWindow.onStateChange(1);}";
inline constexpr const char* kStateChangeToFront =
    "if(typeof uexWindow==='object'&&uexWindow.onStateChange!=null)"
    "{uexWindow.onStateChange(0);}";

}  // namespace tessera
