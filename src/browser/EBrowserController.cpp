#include "browser/EBrowserController.h"

#include <glib.h>

#include <chrono>
#include <utility>
#include <vector>

#include "browser/EBrowser.h"
#include "browser/EBrowserMainFrame.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "browser/ImageFileSize.h"
#include "browser/KeyboardNotifications.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "view/ImageView.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

// The start image stays at least this long.
constexpr std::chrono::milliseconds kSplashMinimumTime{3000};
constexpr double kRotationDuration = 0.3;

bool isLandscape(int orientation) {
    return orientation == 3 || orientation == 4;
}

// The allowed orientations of the widget in front: nothing without one.
int frontOrientationMask(const EBrowserWidgetContainer* widgets) {
    EBrowserWindowContainer* top = widgets ? widgets->aboveWindowContainer() : nullptr;
    return top && top->mwWgt ? top->mwWgt->orientation : 0;
}

bool fileExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// The start picture: owns the pictures it is composed of.
class StartImageView final : public View {
  public:
    explicit StartImageView(const Rect& frame) : View(frame) {}

    void addPicture(const Rect& frame, const std::string& path) {
        mPictures.push_back(std::make_unique<ImageView>(frame, path));
        addSubview(*mPictures.back());
    }

  private:
    std::vector<std::unique_ptr<ImageView>> mPictures;
};

}  // namespace

int orientationBitOfInterfaceOrientation(int interfaceOrientation) {
    switch (interfaceOrientation) {
        case 1:
            return 1;
        case 2:
            return 4;
        case 3:
            return 8;
        case 4:
            return 2;
        default:
            return 0;
    }
}

int orientationBitOfDeviceOrientation(int deviceOrientation) {
    // The device's landscape left is the interface's landscape right, and the platform
    // numbers both 3: the two maps agree.
    return orientationBitOfInterfaceOrientation(deviceOrientation);
}

// A device profile wider than high is a device held in landscape (home button on the
// left) at start, and the interface starts that way too.
EBrowserController::EBrowserController() : meBrw(std::make_unique<EBrowser>(this)) {
    if (AppEnvironment::current().device().startsInLandscape()) {
        mDeviceOrientation = mInterfaceOrientation = 4;
    }
}

EBrowserController::~EBrowserController() {
    mSplashTimer.stop();
    // The views reach the controller while they go; it is still whole here.
    meBrwMainFrm.reset();
    mStartView.reset();
    mGraveyard.flush();
}

// 1. The plain root view, the size of the screen,
// 2. in the colour of the information list's "bgcolor" (black without one).
// 3-4. The start picture over it.
// 5. The start image's minimum time starts.
// 6. The widget manager prepares the main widget,
// 7. the hidden main frame is built for it,
// 8. and the main widget's start page starts loading.
void EBrowserController::loadView() {
    const Size screen = screenSize();
    const double width = screen.width;
    const double height = screen.height;
    // Not flexible: the controller itself gives the root view the screen's size when the
    // device turns.
    mRootView = std::make_unique<View>(Rect{0, 0, width, height});

    std::string colour = AppEnvironment::current().infoList().bgcolor().value_or("#000000");
    mStartView = makeStartView(mRootView->bounds());
    mStartView->setFlexibleSize(true, true);
    mRootView->setBackgroundColor(BUtility::colorWithHexString(colour));
    mRootView->addSubview(*mStartView);

    mSplashFired = false;
    if (MainLoop* loop = platform().mainLoop) {
        mSplashTimer = loop->startTimer(kSplashMinimumTime, TimerRepeat::Once, [this] {
            mSplashTimer = Timer();
            hideSplashScreen();
        });
    }

    if (mwWgtMgr) {
        mwWgtMgr->loadMainWidget();
    }

    meBrwMainFrm = std::make_unique<EBrowserMainFrame>(Rect{0, 0, width, height}, this);
    mRootView->addSubview(*meBrwMainFrm);
    meBrwMainFrm->setHidden(true);

    meBrw->start(mwWgtMgr ? mwWgtMgr->mainWidget() : nullptr);
}

// The start picture: a background, a foreground and a watermark from the bundle's img
// folder, each drawn only when its file is there. Small screens use the phone set.
std::unique_ptr<View> EBrowserController::makeStartView(const Rect& bounds) const {
    auto start = std::make_unique<StartImageView>(bounds);
    const std::string images = AppEnvironment::current().bundlePath() + "/img/";
    const bool small = bounds.width < 480 || bounds.height < 480;
    const std::string background =
        images + (small ? "startup-bg-middle.png" : "startup-bg-pad.png");
    const std::string foreground =
        images + (small ? "startup-fg-low.png" : "startup-fg-middle.png");
    const std::string watermark = images + (small ? "water-mark-middle.png" : "water-mark-pad.png");
    const Rect backgroundRect = small ? Rect{0, 0, 320, 460} : Rect{0, 0, 768, 1004};
    const Point foregroundOrigin = small ? Point{40, 120} : Point{144, 262};

    if (fileExists(background)) {
        start->addPicture(backgroundRect, background);
    }
    if (std::optional<Size> size = pngImageSize(foreground)) {
        start->addPicture(Rect{foregroundOrigin.x, foregroundOrigin.y, size->width, size->height},
                          foreground);
    }
    if (std::optional<Size> size = pngImageSize(watermark)) {
        start->addPicture(Rect{0, bounds.height - size->height, size->width, size->height},
                          watermark);
    }
    return start;
}

void EBrowserController::hideSplashScreen() {
    mSplashFired = true;
    if (meBrwMainFrm && meBrwMainFrm->mLoadDone) {
        removeStartViewAndShowMainFrame();
    }
}

void EBrowserController::removeStartViewAndShowMainFrame() {
    if (mStartView) {
        mStartView->removeFromSuperview();
        mStartView.reset();
    }
    if (meBrwMainFrm) {
        meBrwMainFrm->setHidden(false);
    }
    if (!mStartFinished && meBrwMainFrm) {
        mStartFinished = true;
        if (mStartFinishedHandler) {
            auto handler = mStartFinishedHandler;
            handler();
        }
    }
}

void EBrowserController::makeMainFrameRootView() {
    if (mMainFrameIsRootView) {
        return;
    }
    mMainFrameIsRootView = true;
    removeStartViewAndShowMainFrame();
}

void EBrowserController::setStartFinishedHandler(std::function<void()> handler) {
    mStartFinishedHandler = std::move(handler);
}

void EBrowserController::observeBrowserView(EBrowserView& view) {
    mViewObservations[&view] = view.observe(*this);
}

// The start image goes at the later of its minimum time and the first finished page:
// when the time is already over, it goes now; otherwise the timer sees mLoadDone. Only
// main views count.
void EBrowserController::browserViewDidFinishLoad(EBrowserView& view) {
    if (view.mType != F_EBRW_VIEW_TYPE_MAIN || !meBrwMainFrm) {
        return;
    }
    if (mStartView && mSplashFired) {
        removeStartViewAndShowMainFrame();
    }
    meBrwMainFrm->mLoadDone = true;
}

void EBrowserController::browserViewDidFailLoad(EBrowserView& /*view*/) {
    if (meBrwMainFrm) {
        makeMainFrameRootView();
    }
}

ViewGraveyard& graveyardFor(EBrowserController* controller) {
    // Views made without a controller (tests build them on their own) still go later.
    static ViewGraveyard* standalone = new ViewGraveyard();
    return controller ? controller->graveyard() : *standalone;
}

EBrowserWidgetContainer* EBrowserController::widgetContainer() const {
    return meBrwMainFrm ? meBrwMainFrm->meBrwWgtContainer.get() : nullptr;
}

EBrowserView* EBrowserController::frontBrowserView() const {
    EBrowserWidgetContainer* widgets = widgetContainer();
    EBrowserWindowContainer* container = widgets ? widgets->aboveWindowContainer() : nullptr;
    return container ? container->frontView() : nullptr;
}

// --- Orientation ----------------------------------------------------------------------

// No rotation without a widget in front, nor while the bottom sibling view of the front
// window is moved up for the keyboard; otherwise the front widget's mask decides.
bool EBrowserController::shouldAutorotateToInterfaceOrientation(int interfaceOrientation) const {
    EBrowserWidgetContainer* widgets = widgetContainer();
    EBrowserWindowContainer* top = widgets ? widgets->aboveWindowContainer() : nullptr;
    if (!top) {
        return false;
    }
    if (EBrowserWindow* window = top->aboveWindow()) {
        EBrowserView* bottom = window->slibingView(SiblingSide::Bottom);
        if (bottom && (bottom->mFlag & F_EBRW_VIEW_FLAG_KEYBOARD_LOCK)) {
            return false;
        }
    }
    return (frontOrientationMask(widgets) &
            orientationBitOfInterfaceOrientation(interfaceOrientation)) != 0;
}

void EBrowserController::willRotateToInterfaceOrientation(int interfaceOrientation,
                                                          double /*duration*/) {
    if (!meBrwMainFrm || !(frontOrientationMask(widgetContainer()) &
                           orientationBitOfInterfaceOrientation(interfaceOrientation))) {
        return;
    }
    if (isLandscape(interfaceOrientation)) {
        meBrwMainFrm->setHorizontalFrame();
    } else {
        meBrwMainFrm->setVerticalFrame();
    }
}

void EBrowserController::didRotateFromInterfaceOrientation(int /*fromInterfaceOrientation*/) {
    int bit = orientationBitOfDeviceOrientation(mDeviceOrientation);
    if (bit == 0 || !(frontOrientationMask(widgetContainer()) & bit)) {
        return;
    }
    if (EBrowserView* front = frontBrowserView()) {
        front->evaluateScript(format("if(%@!=null){%@(%d);}", "uexDevice.onOrientationChange",
                                     "uexDevice.onOrientationChange", bit));
    }
}

// Every change of the device's orientation is posted once the interface has followed it
// (or not): an open toast moves when its own widget allows the new orientation.
bool EBrowserController::setDeviceOrientation(int deviceOrientation) {
    const bool rotated = followDeviceOrientation(deviceOrientation);
    if (BUtility::isValidateOrientation(deviceOrientation)) {
        DeviceOrientationNotifications::shared().postDidChange(deviceOrientation);
    }
    return rotated;
}

bool EBrowserController::followDeviceOrientation(int deviceOrientation) {
    mDeviceOrientation = deviceOrientation;
    if (!BUtility::isValidateOrientation(deviceOrientation) ||
        deviceOrientation == mInterfaceOrientation ||
        !shouldAutorotateToInterfaceOrientation(deviceOrientation)) {
        return false;
    }
    willRotateToInterfaceOrientation(deviceOrientation, kRotationDuration);
    const int from = mInterfaceOrientation;
    mInterfaceOrientation = deviceOrientation;
    if (isLandscape(from) != isLandscape(deviceOrientation)) {
        resizeToScreen();
    }
    didRotateFromInterfaceOrientation(from);
    return true;
}

// Device orientations in the order a right turn visits them: portrait, landscape right
// (home button on the left), upside down, landscape left.
bool EBrowserController::rotateDevice(QuarterTurn turn) {
    constexpr int kRightTurns[] = {1, 4, 2, 3};
    int position = 0;
    for (int i = 0; i < 4; ++i) {
        if (kRightTurns[i] == mDeviceOrientation) {
            position = i;
        }
    }
    // From face up, face down or unknown the device is taken to be upright.
    const int step = turn == QuarterTurn::Right ? 1 : 3;
    return setDeviceOrientation(kRightTurns[(position + step) % 4]);
}

Size EBrowserController::screenSize() const {
    const double width = BUtility::getScreenWidth();
    const double height = BUtility::getScreenHeight();
    return isLandscape(mInterfaceOrientation) ? Size{height, width} : Size{width, height};
}

void EBrowserController::resizeToScreen() {
    const Size size = screenSize();
    Rect screen{0, 0, size.width, size.height};
    if (mRootView) {
        mRootView->setFrame(screen);
    }
    if (meBrwMainFrm) {
        meBrwMainFrm->setFrame(screen);
    }
    if (EBrowserWidgetContainer* widgets = widgetContainer()) {
        widgets->setFrame(screen);
        widgets->layoutWindows();
    }
}

}  // namespace tessera
