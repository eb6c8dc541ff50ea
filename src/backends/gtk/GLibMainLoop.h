#pragma once

#include "platform/MainLoop.h"

namespace tessera::gtk {

// The main-loop services on the default GLib main context.
class GLibMainLoop final : public MainLoop {
  public:
    Timer startTimer(std::chrono::milliseconds interval, TimerRepeat repeat,
                     std::function<void()> callback) override;
    void postToMainThread(std::function<void()> callback) override;
    int nestedWaitDepth() const override;
    bool openUrl(const std::string& url) override;
    bool canOpenUrl(const std::string& url) const override;
};

}  // namespace tessera::gtk
