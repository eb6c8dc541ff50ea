#pragma once

#include <memory>

#include "view/ImageView.h"

namespace tessera {

class EBrowserController;

// The floating button over the main widget that shows the space widget.
class EBrowserToolBar : public View {
  public:
    // initWithFrame:BrwCtrler: then setMenubtn.
    EBrowserToolBar(const Rect& frame, EBrowserController* brwCtrler);
    ~EBrowserToolBar() override;

    // Moves the bar to its frame for the interface's orientation and makes its button,
    // whose tap shows the space widget.
    void setMenubtn();
    // Shows the space widget: brings its running container to the front, or loads its
    // start page (again); nothing without a space widget.
    void LoadSpace();

    // The bar's frame in portrait and in landscape, for the device's form factor and
    // screen.
    static Rect portraitFrame();
    static Rect landscapeFrame();

    std::unique_ptr<ImageView> barbtn;
    EBrowserController* eBrwCtrler = nullptr;
};

}  // namespace tessera
