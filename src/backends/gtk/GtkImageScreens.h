#pragma once

#include <gtk/gtk.h>

#include "backends/gtk/ModalScreens.h"
#include "platform/ImageScreens.h"

namespace tessera {
class HttpClient;
}

namespace tessera::gtk {

// The photo library is the XDG pictures folder. The chooser "选择图片" lists the files of
// that folder gdk-pixbuf decodes (取消; the automation chooses with `choose PATH`): a
// window of its own, or with an anchor a GtkPopover pointing at the anchor's rectangle of
// the page's view, popped up once that view is on screen and cancelled by a tap outside
// (the automation's `tap-outside`; `where` answers its rectangle as GTK holds it); the
// viewers show their title, 返回 and one row per picture. Remote pictures come through
// the HTTP client with a size limit and a time-out and are cancelled when the screen
// closes; a picture that cannot load shows a placeholder. The automation's text of a
// viewer is the address of each picture, joined by " ; " (an empty one: refused).
class GtkImageScreens final : public ImageScreens {
  public:
    GtkImageScreens(GtkWindow* parent, ModalScreens* screens, HttpClient* http)
        : parent_(parent), screens_(screens), http_(http) {}
    void setParent(GtkWindow* parent) { parent_ = parent; }

    std::optional<std::string> libraryFolder() override;
    std::unique_ptr<ImageScreen> showChooser(
        const std::string& folder, std::optional<PopoverAnchor> anchor,
        std::function<void(std::optional<std::string>)> done) override;
    std::unique_ptr<ImageScreen> showViewer(const std::string& title,
                                            std::vector<ViewerPhoto> photos, bool grid) override;

  private:
    GtkWindow* parent_;
    ModalScreens* screens_;
    HttpClient* http_;
};

}  // namespace tessera::gtk
