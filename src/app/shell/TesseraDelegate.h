#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "util/Result.h"
#include "view/View.h"

namespace tessera {

class EBrowserController;
class WWidgetMgr;
enum class QuarterTurn;
class WidgetRegistration;

// What the application was launched with.
struct LaunchOptions {
    // A URL another application opened this one with.
    std::optional<std::string> url;
};

// The application delegate: launches the system, forwards the lifecycle to the page in
// front and cleans the temporary folder when the application ends. The runner installs
// the platform services and makes the platform window first, then calls launch, mounts
// window() in it, and reports activation changes and termination.
class TesseraDelegate {
  public:
    // Makes the platform server client of the widget manager (installation and widget
    // registration, start reports); without one those only write a console line.
    using RegistrationFactory = std::function<std::unique_ptr<WidgetRegistration>()>;

    // init
    explicit TesseraDelegate(RegistrationFactory makeRegistration = {});
    virtual ~TesseraDelegate();
    TesseraDelegate(const TesseraDelegate&) = delete;
    TesseraDelegate& operator=(const TesseraDelegate&) = delete;

    // application:didFinishLaunchingWithOptions: the launch sequence; returns true.
    virtual bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options);
    // "uexWidget.onResume();" in the front page.
    virtual void applicationDidBecomeActive();
    // "uexWidget.onSuspend();" in the front page (its handler has run on return).
    virtual void applicationWillResignActive();
    // "uexWidget.onTerminate();" in the front page, then the temporary folder is
    // emptied.
    virtual void applicationWillTerminate();

    // --- Remote notifications and launch URLs ----------------------------------------------
    // application:didRegisterForRemoteNotificationsWithDeviceToken: stores "deviceToken" as
    // "Device Token=" and the token's description ("<xxxxxxxx ...>" or the push endpoint).
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        const std::string& description);
    // application:didFailToRegisterForRemoteNotificationsWithError: one console line; an
    // earlier token stays.
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(
        const std::string& error);
    // application:didReceiveRemoteNotification: the payload as JSON text; its
    // aps.userInfo becomes "pushData". An error for a text that is not JSON.
    virtual Status applicationDidReceiveRemoteNotification(const std::string& payload);
    // application:handleOpenURL: hands the URL to parseURL and accepts it.
    virtual bool applicationHandleOpenURL(const std::string& url);
    // The payment result road; any other URL has no effect.
    void parseURL(const std::string& url);

    // Whether the platform cannot keep the application running in the background; never
    // on this platform (launch URLs arrive while it runs).
    bool isSingleTask() const;

    // Removes every item below the temporary folder, depth first; a link is removed
    // itself, never followed. The folder itself stays. Failures are logged and the rest
    // goes on. Returns how many items could not be removed.
    static int emptyTemporaryFolder(const std::string& folder);

    // --- For the runner ------------------------------------------------------------------
    // The application's window in the view tree (after launch): the runner mounts it.
    View* window() const { return mWindow.get(); }
    // Called once the start image has gone and the main frame is shown.
    void setStartFinishedHandler(std::function<void()> handler);
    // Turns the device a quarter to the right or left; returns whether the interface
    // followed (then the window takes the screen's turned size).
    bool rotateDevice(QuarterTurn turn);

    std::unique_ptr<View> mWindow;
    std::unique_ptr<EBrowserController> meBrwCtrler;
    std::unique_ptr<WWidgetMgr> mwWgtMgr;

  private:
    void evaluateInFrontPage(const char* statement, bool wait);

    RegistrationFactory mMakeRegistration;
    std::function<void()> mStartFinishedHandler;
};

}  // namespace tessera
