/*
 * Declares a delegate that overrides the virtual callbacks of TesseraDelegate and adds no data, so
 * it can be used wherever the base is expected. Non-virtual methods such as parseURL() and
 * rotateDevice() are inherited as they are.
 */
#pragma once

#include "app/shell/TesseraDelegate.h"

namespace tessera {

// The delegate named to the platform: every callback goes unchanged to TesseraDelegate.
class TesseraPseudoDelegate : public TesseraDelegate {
  public:
    // Without a factory, the launch sets no registration on the widget manager.
    explicit TesseraPseudoDelegate(RegistrationFactory makeRegistration = {});
    ~TesseraPseudoDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationWillTerminate() override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        const std::string& description) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        const std::string& error) override;
    Status applicationDidReceiveRemoteNotification(const std::string& payload) override;
    bool applicationHandleOpenURL(const std::string& url) override;
};

}  // namespace tessera
