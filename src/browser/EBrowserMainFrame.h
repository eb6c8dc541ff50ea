#pragma once

#include <memory>

#include "view/View.h"

namespace tessera {

class EBrowserController;
class EBrowserToolBar;
class EBrowserWidgetContainer;

// The frame that holds the widget container and, when the main widget asks for its
// space widget, the tool bar floating above it. It is hidden while the start image is
// shown.
class EBrowserMainFrame : public View {
  public:
    // initWithFrame:BrwCtrler:
    EBrowserMainFrame(const Rect& frame, EBrowserController* brwCtrler);
    ~EBrowserMainFrame() override;

    // Move the tool bar (if any) to its portrait or landscape frame.
    void setVerticalFrame();
    void setHorizontalFrame();

    EBrowserController* meBrwCtrler = nullptr;
    std::unique_ptr<EBrowserWidgetContainer> meBrwWgtContainer;
    std::unique_ptr<EBrowserToolBar> meBrwToolBar;
    // A main page has finished loading (the controller sets it).
    bool mLoadDone = false;
};

}  // namespace tessera
