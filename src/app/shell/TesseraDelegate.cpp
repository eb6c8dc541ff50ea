#include "app/shell/TesseraDelegate.h"

#include <utility>

#include "app/shell/PushNotifications.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "platform/Platform.h"
#include "platform/WebContent.h"
#include "plugins/device/EUExPay.h"
#include "plugins/widget/LeaveApplication.h"
#include "util/AppEnvironment.h"
#include "util/Defaults.h"
#include "util/Log.h"
#include "widget/WWidgetMgr.h"
#include "widget/WidgetRegistration.h"

namespace tessera {

namespace {

// The screen as the interface stands (the window turns with it).
Rect screenBounds(const EBrowserController& controller) {
    const Size size = controller.screenSize();
    return {0, 0, size.width, size.height};
}

}  // namespace

// init: the pages of the application accept all cookies, third-party ones included
// (the web engine would refuse those by default, and widgets that sign in through
// another site's frame rely on them).
TesseraDelegate::TesseraDelegate(RegistrationFactory makeRegistration)
    : mMakeRegistration(std::move(makeRegistration)) {
    if (WebContentFactory* pages = platform().webContents) {
        pages->setCookieAcceptPolicy(CookieAcceptPolicy::Always);
    }
}

TesseraDelegate::~TesseraDelegate() {
    // The views go first: their plug-ins and pages still reach the controller and the
    // widget manager while they go.
    if (meBrwCtrler) {
        meBrwCtrler.reset();
    }
    mWindow.reset();
    mwWgtMgr.reset();
}

// 1. The root controller, with its driver.
// 2. The widget manager, given to the controller.
// 3. A fresh installation registers with the platform server (in the background).
// 4. The window, the size of the screen, with the controller's view: the start image,
//    the main widget, the hidden main frame and the start of the start page.
// 5. Remote notifications are registered by the runner with the push distributor of the
//    session; this platform has no application badge to reset.
// 6. The window is shown.
// 7. Launch URLs arrive while the application runs (it is never single-task here).
bool TesseraDelegate::applicationDidFinishLaunchingWithOptions(const LaunchOptions& /*options*/) {
    meBrwCtrler = std::make_unique<EBrowserController>();

    mwWgtMgr = std::make_unique<WWidgetMgr>(AppEnvironment::current());
    if (mMakeRegistration) {
        mwWgtMgr->setRegistration(mMakeRegistration());
    }
    meBrwCtrler->mwWgtMgr = mwWgtMgr.get();

    if (!mwWgtMgr->isHaveTesseraId()) {
        mwWgtMgr->tesseraRegist();
    }

    mWindow = std::make_unique<View>(screenBounds(*meBrwCtrler));
    mWindow->setHidden(true);
    meBrwCtrler->setStartFinishedHandler([this] {
        if (mStartFinishedHandler) {
            auto handler = mStartFinishedHandler;
            handler();
        }
    });
    meBrwCtrler->loadView();
    if (View* root = meBrwCtrler->view()) {
        mWindow->addSubview(*root);
    }

    mWindow->setHidden(false);
    return true;
}

void TesseraDelegate::applicationDidBecomeActive() {
    evaluateInFrontPage(
        "if(typeof uexWidget==='object'&&typeof uexWidget.onResume==='function')"
        "{uexWidget.onResume();}",
        false);
}

void TesseraDelegate::applicationWillResignActive() {
    evaluateInFrontPage(
        "if(typeof uexWidget==='object'&&typeof uexWidget.onSuspend==='function')"
        "{uexWidget.onSuspend();}",
        true);
}

// Quitting does not wait for the page: the statement is sent, and the page view hands it
// to the page before it goes.
void TesseraDelegate::applicationWillTerminate() {
    evaluateInFrontPage(
        "if(typeof uexWidget==='object'&&typeof uexWidget.onTerminate==='function')"
        "{uexWidget.onTerminate();}",
        false);
    emptyTemporaryFolder(AppEnvironment::current().temporaryPath());
}

void TesseraDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const std::string& description) {
    Defaults* defaults = platform().defaults;
    if (!defaults) {
        return;
    }
    if (Status stored = PushNotifications::storeDeviceToken(*defaults, description); !stored) {
        NSLog("the device token could not be stored: %@", stored.error());
    }
}

void TesseraDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const std::string& error) {
    // A desktop without a push distributor is an ordinary place to run: the line is the
    // developer's (--verbose).
    DevNSLog("Error: %@", error);
}

Status TesseraDelegate::applicationDidReceiveRemoteNotification(const std::string& payload) {
    Defaults* defaults = platform().defaults;
    if (!defaults) {
        return Error{"no key-value defaults"};
    }
    Result<bool> stored = PushNotifications::storePayload(*defaults, payload);
    if (!stored) {
        return Error{stored.error()};
    }
    return Ok{};
}

bool TesseraDelegate::applicationHandleOpenURL(const std::string& url) {
    parseURL(url);
    return true;
}

void TesseraDelegate::parseURL(const std::string& url) {
    EUExPay::parseURL(url, meBrwCtrler ? meBrwCtrler->frontBrowserView() : nullptr);
}

bool TesseraDelegate::isSingleTask() const {
    return false;
}

int TesseraDelegate::emptyTemporaryFolder(const std::string& folder) {
    return folder.empty() ? 0 : tessera::emptyTemporaryFolder(folder, RemovalLog::FailuresOnly);
}

void TesseraDelegate::setStartFinishedHandler(std::function<void()> handler) {
    mStartFinishedHandler = std::move(handler);
}

bool TesseraDelegate::rotateDevice(QuarterTurn turn) {
    if (!meBrwCtrler || !meBrwCtrler->rotateDevice(turn)) {
        return false;
    }
    if (mWindow) {
        mWindow->setFrame(screenBounds(*meBrwCtrler));
    }
    return true;
}

// The events are called only where the page defines them, so a page without a handler
// (or without the bridge) sees no error of ours. Waiting for the statement lets the
// page's handler run before the application goes to the background.
void TesseraDelegate::evaluateInFrontPage(const char* statement, bool wait) {
    EBrowserView* front = meBrwCtrler ? meBrwCtrler->frontBrowserView() : nullptr;
    if (!front) {
        return;
    }
    if (wait) {
        (void)front->stringByEvaluatingJavaScriptFromString(statement);
    } else {
        front->evaluateScript(statement);
    }
}

}  // namespace tessera
