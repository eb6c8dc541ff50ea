#pragma once

#include <vector>

#include "platform/AppControl.h"

namespace tessera::testing {

// Records what the core asks of the application instead of doing it: the process keeps
// running and no cache is touched.
class RecordingAppControl final : public AppControl {
  public:
    void quit(int status) override { quitStatuses_.push_back(status); }
    void clearWebCache() override { ++cacheClears_; }

    // Every status quit was called with, in order.
    const std::vector<int>& quitStatuses() const { return quitStatuses_; }
    int cacheClears() const { return cacheClears_; }

  private:
    std::vector<int> quitStatuses_;
    int cacheClears_ = 0;
};

}  // namespace tessera::testing
