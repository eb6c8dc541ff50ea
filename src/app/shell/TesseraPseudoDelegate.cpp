/*
 * Passes construction and the four lifecycle callbacks straight to the base class, adding no state
 * or behaviour. The calls name the base class explicitly, since an unqualified call would dispatch
 * back to the override and recurse without end.
 */
#include "app/shell/TesseraPseudoDelegate.h"

#include <utility>

namespace tessera {

TesseraPseudoDelegate::TesseraPseudoDelegate(RegistrationFactory makeRegistration)
    : TesseraDelegate(std::move(makeRegistration)) {}

TesseraPseudoDelegate::~TesseraPseudoDelegate() = default;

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

}  // namespace tessera
