#pragma once

#include <memory>

namespace tessera {

class EBrowserController;
class EBrowserView;
class WWidget;

// The driver of the browser: starts the main widget and is the entry point of the load
// notifications of every browser view, which it hands to the main frame.
class EBrowser {
  public:
    explicit EBrowser(EBrowserController* brwCtrler = nullptr);

    // Loads the main widget's start page into the root window of the main widget's
    // window container; the argument is not used beyond that.
    void start(const std::shared_ptr<WWidget>& wgt);

    // Starts and finishes travel on only for main views; errors for every view.
    void notifyLoadPageStartOfBrwView(EBrowserView* view);
    void notifyLoadPageFinishOfBrwView(EBrowserView* view);
    void notifyLoadPageErrorOfBrwView(EBrowserView* view);

    EBrowserController* meBrwCtrler = nullptr;
};

}  // namespace tessera
