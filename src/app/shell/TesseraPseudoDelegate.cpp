/*
 * Passes each platform callback on to TesseraDelegate with its arguments and result unchanged. It
 * holds no state, so the order of calls the base class needs applies here as well.
 */
#include "app/shell/TesseraPseudoDelegate.h"

#include <utility>

namespace tessera {

TesseraPseudoDelegate::TesseraPseudoDelegate(RegistrationFactory makeRegistration)
    : TesseraDelegate(std::move(makeRegistration)) {}

TesseraPseudoDelegate::~TesseraPseudoDelegate() = default;

// The qualified name, here and below, selects the base version; an unqualified call would be
// virtual and recurse into this override without end.
bool TesseraPseudoDelegate::applicationDidFinishLaunchingWithOptions(const LaunchOptions& options) {
    return TesseraDelegate::applicationDidFinishLaunchingWithOptions(options);
}

void TesseraPseudoDelegate::applicationDidBecomeActive() {
    TesseraDelegate::applicationDidBecomeActive();
}

void TesseraPseudoDelegate::applicationWillResignActive() {
    TesseraDelegate::applicationWillResignActive();
}

void TesseraPseudoDelegate::applicationWillTerminate() {
    TesseraDelegate::applicationWillTerminate();
}

void TesseraPseudoDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const std::string& description) {
    TesseraDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(description);
}

void TesseraPseudoDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const std::string& error) {
    TesseraDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(error);
}

// The status must be passed back: LaunchDeliveries logs its error when the payload was not stored.
Status TesseraPseudoDelegate::applicationDidReceiveRemoteNotification(const std::string& payload) {
    return TesseraDelegate::applicationDidReceiveRemoteNotification(payload);
}

bool TesseraPseudoDelegate::applicationHandleOpenURL(const std::string& url) {
    return TesseraDelegate::applicationHandleOpenURL(url);
}

}  // namespace tessera
