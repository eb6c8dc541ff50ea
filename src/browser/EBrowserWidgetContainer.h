#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "browser/BAnimition.h"
#include "view/View.h"

namespace tessera {

class EBrowserController;
class EBrowserView;
class EBrowserWindowContainer;
class WWidget;

// The running widgets: one window container per widget, registered under the widget's
// appId. The topmost child is the active widget; the main widget's container exists
// from the start.
//
// Widgets are started and finished here. A finished widget's container leaves the
// registry, its pages stop at once and nothing reaches it any more: it is no opener of
// widgets started later, and containers it started forget it.
class EBrowserWidgetContainer : public View {
  private:
    // Declared first: the main widget's container is made into it.
    std::map<std::string, std::unique_ptr<EBrowserWindowContainer>> mBrwWndContainerDict;

  public:
    // initWithFrame:BrwCtrler: makes the main widget's window container (the
    // controller's widget manager names the main widget).
    EBrowserWidgetContainer(const Rect& frame, EBrowserController* brwCtrler);
    ~EBrowserWidgetContainer() override;

    EBrowserController* const meBrwCtrler;
    // The main widget's window container, made with the widget container.
    EBrowserWindowContainer* const meRootBrwWndContainer;

    // The topmost window container, or nullptr.
    EBrowserWindowContainer* aboveWindowContainer() const;
    // The container registered for the appId, or nullptr.
    EBrowserWindowContainer* brwWndContainerForKey(const std::string& appId) const;
    // Whether the container is registered (no longer once its widget has finished).
    bool isRegistered(const EBrowserWindowContainer& container) const;
    size_t brwWndContainerCount() const { return mBrwWndContainerDict.size(); }
    // Makes a window container for the widget and registers it under the appId (which
    // may differ from the one its config.xml names). It is neither shown nor loaded.
    // Null when the appId is taken: its container stays.
    EBrowserWindowContainer* makeBrwWndContainer(const std::string& appId,
                                                 std::shared_ptr<WWidget> widget);
    // Registers a container under the appId (replacing nothing: an appId that is taken
    // keeps its container and the new one is refused, returned as null).
    EBrowserWindowContainer* addBrwWndContainer(const std::string& appId,
                                                std::unique_ptr<EBrowserWindowContainer> container);

    // --- Starting and finishing widgets -----------------------------------------------------
    // Starts the widget registered (or to be registered) under the appId from the
    // opener's widget, with the transition it comes to the front with and the opener's
    // result function and information:
    // 1. A widget that runs takes the new details. One whose start page was never asked
    //    for loads it; one whose start page is still on its way stays as it is (it comes
    //    to the front once loaded); otherwise it comes to the front as it is, its
    //    opener's page going to the background.
    // 2. Otherwise it gets a window container of its own, which loads its start page and
    //    comes to the front once that has loaded.
    // An opener that is not registered (its widget has finished) is not recorded.
    void startWidget(const std::string& appId, std::shared_ptr<WWidget> record,
                     EBrowserWindowContainer* opener, WindowTransition transition,
                     const std::string& forRet, const std::string& openerInfo);
    // Finishes the widget of a registered container (not the main widget's):
    // 1. A result that is not empty goes to the opener's result function, when there are
    //    both, in the opener's front page.
    // 2. The container leaves the registry and containers it started forget it; all its
    //    pages stop.
    // 3. The tool bar comes back when the opener is the main widget.
    // 4. The container leaves the view tree (destroyed once the current command has
    //    returned), and the widget now in front hears that it came to the front.
    // False (and nothing happens) for a container that is not registered or the main
    // widget's.
    bool finishWidget(EBrowserWindowContainer& container, const std::string& ret);

    // Brings a shown container to the front, or shows it on top with this view's bounds.
    void showWindowContainerOnTop(EBrowserWindowContainer& container);
    // Brings a widget to the front: on top, the tool bar gone unless it is the main
    // widget, the transition, then the page of `previous` (if any) hears it went to the
    // background and `page` (by default the widget's front page) that it came to the front.
    void bringToFront(EBrowserWindowContainer& container, EBrowserWindowContainer* previous,
                      WindowTransition transition, double seconds, EBrowserView* page = nullptr);
    // A main page of the container has loaded. When another widget is in front, this
    // widget comes to the front with that page (its start transition) and the answer is
    // true: the load means nothing more, its windows keep their order. False when the
    // widget is in front already.
    bool bringForwardForLoadedPage(EBrowserWindowContainer& container, EBrowserView& page);

    // Lays out the windows of every container (after the screen turned).
    void layoutWindows();

  private:
    EBrowserWindowContainer* makeRootContainer(const Rect& frame);
    // The key a container is registered under, found by the container itself: a widget
    // whose config.xml names another appId than the one it was started with is still
    // found.
    std::optional<std::string> keyOf(const EBrowserWindowContainer& container) const;
};

}  // namespace tessera
