#pragma once

#include <gtk/gtk.h>

#include "backends/gtk/ModalScreens.h"
#include "platform/ImageScreens.h"

namespace tessera {
class HttpClient;
}

namespace tessera::gtk {

// The photo library is the XDG pictures folder. The chooser "选择图片" lists the files of
// that folder gdk-pixbuf decodes (取消; the automation chooses with `choose PATH`); the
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
        const std::string& folder, std::optional<Rect> anchor,
        std::function<void(std::optional<std::string>)> done) override;
    std::unique_ptr<ImageScreen> showViewer(const std::string& title,
                                            std::vector<ViewerPhoto> photos, bool grid) override;

  private:
    GtkWindow* parent_;
    ModalScreens* screens_;
    HttpClient* http_;
};

}  // namespace tessera::gtk
