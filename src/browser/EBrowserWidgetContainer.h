#pragma once

#include <map>
#include <memory>
#include <string>

#include "view/View.h"

namespace tessera {

class EBrowserController;
class EBrowserView;
class EBrowserWindowContainer;
class WWidget;

// The running widgets: one window container per widget, registered under the widget's
// appId. The topmost child is the active widget; the main widget's container exists
// from the start.
class EBrowserWidgetContainer : public View {
  public:
    // initWithFrame:BrwCtrler: makes the main widget's window container (the
    // controller's widget manager names the main widget).
    EBrowserWidgetContainer(const Rect& frame, EBrowserController* brwCtrler);
    ~EBrowserWidgetContainer() override;

    // The topmost window container, or nullptr.
    EBrowserWindowContainer* aboveWindowContainer() const;
    // The container registered for the appId, or nullptr.
    EBrowserWindowContainer* brwWndContainerForKey(const std::string& appId) const;
    // Registers a container under the appId (replacing nothing: an appId that is taken
    // keeps its container and the new one is refused, returned as null).
    EBrowserWindowContainer* addBrwWndContainer(const std::string& appId,
                                                std::unique_ptr<EBrowserWindowContainer> container);
    // Unregisters the container of the appId and hands it over (null when there is none
    // or it is the main widget's). Containers opened from it forget their opener.
    std::unique_ptr<EBrowserWindowContainer> removeBrwWndContainer(const std::string& appId);

    // Brings a shown container to the front, or shows it on top with this view's bounds.
    void showWindowContainerOnTop(EBrowserWindowContainer& container);
    // Brings a widget to the front: on top, the tool bar gone unless it is the main
    // widget, the transition, then the page of `previous` (if any) hears it went to the
    // background and `page` (by default the widget's front page) that it came to the front.
    void bringToFront(EBrowserWindowContainer& container, EBrowserWindowContainer* previous,
                      int animationId, double seconds, EBrowserView* page = nullptr);

    void notifyLoadPageStartOfBrwView(EBrowserView* view);
    void notifyLoadPageFinishOfBrwView(EBrowserView* view);
    void notifyLoadPageErrorOfBrwView(EBrowserView* view);

    // Lays out the windows of every container (after the screen turned).
    void layoutWindows();

    EBrowserController* meBrwCtrler = nullptr;
    EBrowserWindowContainer* meRootBrwWndContainer = nullptr;
    std::map<std::string, std::unique_ptr<EBrowserWindowContainer>> mBrwWndContainerDict;
};

}  // namespace tessera
