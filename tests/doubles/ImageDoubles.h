#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ImageScreens.h"

namespace tessera::testing {

// The picture screens the test answers, one at a time like the real ones.
class ScriptedImageScreens final : public ImageScreens {
  public:
    std::optional<std::string> libraryFolder() override { return library; }
    std::unique_ptr<ImageScreen> showChooser(
        const std::string& folder, std::optional<PopoverAnchor> anchor,
        std::function<void(std::optional<std::string>)> done) override;
    std::unique_ptr<ImageScreen> showViewer(const std::string& title,
                                            std::vector<ViewerPhoto> photos, bool grid) override;

    std::optional<std::string> library;

    struct State {
        std::function<void(std::optional<std::string>)> chooser;
        std::string chooserFolder;
        std::optional<PopoverAnchor> anchor;
        bool viewerOpen = false;
        std::string title;
        std::vector<ViewerPhoto> photos;
        bool grid = false;
        int shown = 0;
        int closed = 0;  // screens closed by their handle
    };
    const State& state() const { return *state_; }
    bool chooserOpen() const { return state_->chooser != nullptr; }

    // The answers of the chooser; false when none is open.
    bool choose(const std::string& path);
    bool cancel();

  private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessera::testing
