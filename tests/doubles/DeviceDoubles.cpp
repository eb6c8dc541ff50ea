/*
 * Holds the callback of an open contact picker in a state that the picker owns and the returned
 * handle sees weakly. Either may be destroyed first: a handle that outlives the picker finds
 * nothing to clear.
 */
#include "doubles/DeviceDoubles.h"

namespace tessera::testing {

namespace {

// Closing the handle closes the picker: it can no longer be answered.
class ScriptedPickerHandle final : public ContactPickerHandle {
  public:
    explicit ScriptedPickerHandle(std::weak_ptr<ScriptedContactPicker::State> state)
        : state_(std::move(state)) {}
    ~ScriptedPickerHandle() override {
        if (auto state = state_.lock()) {
            state->done = nullptr;
        }
    }

  private:
    std::weak_ptr<ScriptedContactPicker::State> state_;
};

}  // namespace

std::unique_ptr<ContactPickerHandle> ScriptedContactPicker::showContactPicker(
    std::vector<ContactPickerRow> rows, ContactPickerCallback done) {
    state_->rows = std::move(rows);
    state_->done = std::move(done);
    return std::make_unique<ScriptedPickerHandle>(state_);
}

bool ScriptedContactPicker::answer(std::optional<size_t> row) {
    if (!state_->done) {
        return false;
    }
    // The slot is emptied before the call, so a picker opened from within the callback keeps its
    // own callback.
    auto done = std::move(state_->done);
    state_->done = nullptr;
    done(row);
    return true;
}

}  // namespace tessera::testing
