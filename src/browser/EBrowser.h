#pragma once

#include <memory>

namespace tessera {

class EBrowserController;
class WWidget;

// The driver of the browser: starts the main widget.
class EBrowser {
  public:
    explicit EBrowser(EBrowserController* brwCtrler = nullptr);

    // Loads the main widget's start page into the root window of the main widget's
    // window container; the argument is not used beyond that.
    void start(const std::shared_ptr<WWidget>& wgt);

    EBrowserController* meBrwCtrler = nullptr;
};

}  // namespace tessera
