#pragma once

#include <functional>
#include <map>
#include <memory>

#include "browser/BrowserViewObserver.h"
#include "browser/ViewGraveyard.h"
#include "platform/MainLoop.h"
#include "util/Lifetime.h"
#include "view/View.h"

namespace tessera {

class EBrowser;
class EBrowserMainFrame;
class EBrowserView;
class EBrowserWidgetContainer;
class WWidgetMgr;

// Orientations are numbered as the platform numbers them: 1 portrait, 2 portrait upside
// down, 3 and 4 the two landscapes (device orientations: 3 landscape left, 4 landscape
// right; interface orientations: 3 landscape right, 4 landscape left, which are the same
// positions of the device). Widgets allow orientations by bits: 1 portrait, 2 landscape
// with the home button on the left, 4 upside down, 8 landscape with the home button on
// the right.
int orientationBitOfInterfaceOrientation(int interfaceOrientation);
int orientationBitOfDeviceOrientation(int deviceOrientation);

// A quarter turn of the device, seen from its user: to the right (clockwise) or to the
// left.
enum class QuarterTurn { Right, Left };

// The root of the application's views: shows the start image while the main widget's
// start page loads, builds the main frame, starts the main widget, decides which
// orientations the interface may take and tells the front page when it turned. It
// observes every browser view made for it: the start image goes with the first page.
class EBrowserController : private BrowserViewObserver {
  public:
    // init: creates the driver.
    EBrowserController();
    ~EBrowserController();
    EBrowserController(const EBrowserController&) = delete;
    EBrowserController& operator=(const EBrowserController&) = delete;

    // Builds the view: the start image, the main widget (through the widget manager,
    // which must be set), the hidden main frame, and the start of the main widget's
    // start page. The 3-second minimum time of the start image starts here.
    void loadView();
    // The root view (after loadView): the backend mounts it in the window.
    View* view() const { return mRootView.get(); }

    // The start image's minimum time is over.
    void hideSplashScreen();

    // --- Orientation ---------------------------------------------------------------------
    bool shouldAutorotateToInterfaceOrientation(int interfaceOrientation) const;
    void willRotateToInterfaceOrientation(int interfaceOrientation, double duration);
    void didRotateFromInterfaceOrientation(int fromInterfaceOrientation);
    // Nothing is released by the system itself.
    void didReceiveMemoryWarning() {}

    // The device turned. When the interface may follow, the views take the screen's
    // shape in the new orientation, and the front page hears of it. Listeners of
    // DeviceOrientationNotifications hear of every turn. Returns whether the interface
    // turned. The device itself (its class and screen) stays what it is.
    bool setDeviceOrientation(int deviceOrientation);
    // Turns the device a quarter: to the right goes portrait, landscape (home button on
    // the left), upside down, landscape (home button on the right), portrait again; to
    // the left goes the other way round. One turn, one orientation change.
    bool rotateDevice(QuarterTurn turn = QuarterTurn::Right);
    int deviceOrientation() const { return mDeviceOrientation; }
    int interfaceOrientation() const { return mInterfaceOrientation; }
    // The screen as the interface stands: the device's upright screen, turned on its
    // side while the interface is in landscape. The root view has this size.
    Size screenSize() const;

    // --- The start -----------------------------------------------------------------------
    // Called once, when the start image has gone and the main frame is shown (after the
    // later of the minimum time and the first finished page, or at a page error).
    void setStartFinishedHandler(std::function<void()> handler);
    bool isStartFinished() const { return mStartFinished; }
    // The start image is dropped and the main frame shown at once (a page failed).
    void makeMainFrameRootView();
    // Removes the start image and shows the main frame, when the start image is there.
    void removeStartViewAndShowMainFrame();

    // --- For the rest of the browser -----------------------------------------------------
    // A browser view made for this controller: the controller hears its load events,
    // before any other observer.
    void observeBrowserView(EBrowserView& view);
    EBrowserWidgetContainer* widgetContainer() const;
    // The main view of the topmost window of the topmost window container, or nullptr.
    EBrowserView* frontBrowserView() const;
    // Takes a window or container out of the tree now and destroys it once the current
    // work is done.
    void retireView(std::unique_ptr<View> view) { mGraveyard.bury(std::move(view)); }
    ViewGraveyard& graveyard() { return mGraveyard; }

    std::unique_ptr<View> mStartView;
    std::unique_ptr<EBrowser> meBrw;
    std::unique_ptr<EBrowserMainFrame> meBrwMainFrm;
    WWidgetMgr* mwWgtMgr = nullptr;
    bool mSplashFired = false;

  private:
    // BrowserViewObserver: the first finished main page (the start image goes once its
    // minimum time is over too) and any failed page (the start image goes at once).
    void browserViewDidFinishLoad(EBrowserView& view) override;
    void browserViewDidFailLoad(EBrowserView& view) override;

    bool followDeviceOrientation(int deviceOrientation);
    std::unique_ptr<View> makeStartView(const Rect& bounds) const;
    void resizeToScreen();

    std::unique_ptr<View> mRootView;
    Timer mSplashTimer;
    bool mMainFrameIsRootView = false;
    bool mStartFinished = false;
    std::function<void()> mStartFinishedHandler;
    int mDeviceOrientation = 1;
    int mInterfaceOrientation = 1;
    // The views made for this controller that it hears.
    std::map<const EBrowserView*, Registration> mViewObservations;
    // Last: windows waiting to be destroyed still reach the controller.
    ViewGraveyard mGraveyard;
};

// Where a window, container or view that leaves waits to be destroyed: the
// controller's graveyard, or one of its own for views made without a controller.
ViewGraveyard& graveyardFor(EBrowserController* controller);

}  // namespace tessera
