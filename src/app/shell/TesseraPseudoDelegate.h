#pragma once

#include "app/shell/TesseraDelegate.h"

namespace tessera {

// The delegate named to the platform: every callback goes unchanged to TesseraDelegate.
class TesseraPseudoDelegate : public TesseraDelegate {
  public:
    explicit TesseraPseudoDelegate(RegistrationFactory makeRegistration = {});
    ~TesseraPseudoDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationWillTerminate() override;
};

}  // namespace tessera
