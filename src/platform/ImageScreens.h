#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/Geometry.h"

namespace tessera {

class View;

// A shown picture screen. Destroying it closes the screen with no answer; pictures still
// loading are cancelled and no callback runs afterwards.
class ImageScreen {
  public:
    virtual ~ImageScreen() = default;
};

// One picture of a viewer: the address it loads ("http://", "https://", "documents://"
// below the documents folder, "bundle://" below the bundle, or an absolute path the page
// may read) and its caption. An empty address stands for a picture the page may not
// show: the viewer shows its placeholder.
struct ViewerPhoto {
    std::string address;
    std::string caption;
};

// Where a tablet's chooser points: a rectangle of a view, in the view's coordinates.
struct PopoverAnchor {
    View* view = nullptr;
    Rect rect;
};

// The photo library and the picture screens of uexImageBrowser.
class ImageScreens {
  public:
    virtual ~ImageScreens() = default;

    // The folder of the user's photo library; no value when there is none.
    virtual std::optional<std::string> libraryFolder() = 0;

    // The chooser "选择图片" over the pictures of the folder (files the codec decodes),
    // with 取消. Given an anchor (a tablet) it is a popover pointing at the anchor's
    // rectangle, and a tap outside it cancels; else a window of its own. `done` runs once,
    // after the chooser closed: the chosen file, or no value when the user cancelled.
    virtual std::unique_ptr<ImageScreen> showChooser(
        const std::string& folder, std::optional<PopoverAnchor> anchor,
        std::function<void(std::optional<std::string>)> done) = 0;

    // The viewer titled `title`: one picture shown whole, or (grid) a grid of captioned
    // pictures whose rows open the picture in a viewer of its own. 返回 closes it.
    virtual std::unique_ptr<ImageScreen> showViewer(const std::string& title,
                                                    std::vector<ViewerPhoto> photos, bool grid) = 0;
};

}  // namespace tessera
