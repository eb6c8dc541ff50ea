#pragma once

#include <optional>
#include <string>

namespace tessera {

class WWidget;
class WidgetFolders;

// Turns a path a page passes to a plug-in into a file-system path, or leaves a web
// address as it is:
//  - sandbox paths (the application's home and bundle folders, and the platform sandbox
//    prefixes pages have always used) are returned unchanged, so a path one plug-in hands
//    back can be given to another;
//  - everything else is resolved against the page address (a local page's address
//    percent-decoded, without its query and fragment); then "wgt://" is the current
//    widget's data folder, "res://" its resource folder, "wgts://" the installed widgets
//    folder, and "file://" is dropped.
// No value when the text does not percent-decode as UTF-8, when there is no page address,
// or when a scheme needs a widget and there is none. Everything it needs is passed in:
// the page's address, the widget whose page it is and the application's folders.
std::optional<std::string> resolvePagePath(const std::string& path,
                                           const std::optional<std::string>& pageUrl,
                                           const WWidget* currentWidget,
                                           const WidgetFolders& folders);

}  // namespace tessera
