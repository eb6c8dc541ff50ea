/*
 * Stands in for the picture screens by keeping what was shown in one shared State, which the test
 * reads and answers. Showing a screen stores its details and returns a handle; destroying the
 * handle closes the screen. Handles share ownership of the State, so they may outlive the object
 * that made them.
 */
#include "doubles/ImageDoubles.h"

#include <utility>

namespace tessera::testing {

namespace {
class Handle final : public ImageScreen {
  public:
    Handle(std::shared_ptr<ScriptedImageScreens::State> state, bool chooser)
        : state_(std::move(state)), chooser_(chooser) {}
    // Counts a close only if the screen is still open. After choose or cancel the chooser is
    // already empty, so destroying its handle leaves closed unchanged.
    ~Handle() override {
        if (chooser_ ? state_->chooser != nullptr : state_->viewerOpen) {
            ++state_->closed;
        }
        if (chooser_) {
            state_->chooser = nullptr;
        } else {
            state_->viewerOpen = false;
        }
    }

  private:
    std::shared_ptr<ScriptedImageScreens::State> state_;
    bool chooser_;
};
}  // namespace

std::unique_ptr<ImageScreen> ScriptedImageScreens::showChooser(
    const std::string& folder, std::optional<PopoverAnchor> anchor,
    std::function<void(std::optional<std::string>)> done) {
    state_->chooser = std::move(done);
    state_->chooserFolder = folder;
    state_->anchor = anchor;
    ++state_->shown;
    return std::make_unique<Handle>(state_, true);
}

std::unique_ptr<ImageScreen> ScriptedImageScreens::showViewer(const std::string& title,
                                                              std::vector<ViewerPhoto> photos,
                                                              bool grid) {
    state_->viewerOpen = true;
    state_->title = title;
    state_->photos = std::move(photos);
    state_->grid = grid;
    ++state_->shown;
    return std::make_unique<Handle>(state_, false);
}

bool ScriptedImageScreens::choose(const std::string& path) {
    // Emptied before the callback runs, so the callback sees no open chooser and may show a new
    // one without losing it.
    auto done = std::exchange(state_->chooser, nullptr);
    if (!done) {
        return false;
    }
    done(path);
    return true;
}

bool ScriptedImageScreens::cancel() {
    auto done = std::exchange(state_->chooser, nullptr);
    if (!done) {
        return false;
    }
    done(std::nullopt);
    return true;
}

}  // namespace tessera::testing
