/*
 * Stands in for a file picker screen by driving the caller's FilePickerModel directly. showPicker
 * stores the model and the callback, the tap and press methods act on that model, and a chosen
 * file or a cancel closes the picker and then runs the callback. One picker is open at a time, and
 * a serial number ties each handle to the picker it was made for.
 */
#include "doubles/ScriptedFilePicker.h"

#include <utility>

namespace tessera::testing {

struct ScriptedFilePicker::SharedState {
    size_t shown = 0;
    // Not owned: the caller's model has to live for as long as the picker is open.
    FilePickerModel* model = nullptr;  // the open picker's model, or null
    FilePickerCallback done;
    int openSerial = 0;  // which picker is open, so an old handle cannot close a new one

    void close() {
        model = nullptr;
        done = nullptr;
    }
};

namespace {

class ScriptedHandle final : public FilePickerHandle {
  public:
    ScriptedHandle(std::weak_ptr<ScriptedFilePicker::SharedState> state, int serial)
        : state_(std::move(state)), serial_(serial) {}
    ~ScriptedHandle() override {
        // After a second showPicker the serial is 2, so destroying the first handle (serial 1)
        // leaves the new picker alone. For a picker that was already answered, closing again
        // changes nothing.
        if (auto state = state_.lock(); state && state->openSerial == serial_) {
            state->close();
        }
    }

  private:
    std::weak_ptr<ScriptedFilePicker::SharedState> state_;
    int serial_;
};

}  // namespace

ScriptedFilePicker::ScriptedFilePicker() : state_(std::make_shared<SharedState>()) {}

ScriptedFilePicker::~ScriptedFilePicker() = default;

// Showing a picker while another is open replaces it, and the earlier callback is dropped without
// being called.
std::unique_ptr<FilePickerHandle> ScriptedFilePicker::showPicker(FilePickerModel& model,
                                                                 FilePickerCallback done) {
    ++state_->shown;
    ++state_->openSerial;
    state_->model = &model;
    state_->done = std::move(done);
    return std::make_unique<ScriptedHandle>(state_, state_->openSerial);
}

size_t ScriptedFilePicker::shownCount() const {
    return state_->shown;
}

bool ScriptedFilePicker::isOpen() const {
    return state_->model != nullptr;
}

std::optional<FilePickerPage> ScriptedFilePicker::page() const {
    if (!state_->model) {
        return std::nullopt;
    }
    // Asked from the model on each call, so the result follows every navigation step.
    return state_->model->currentPage();
}

std::optional<size_t> ScriptedFilePicker::rowNamed(const std::string& name) const {
    std::optional<FilePickerPage> shown = page();
    if (!shown) {
        return std::nullopt;
    }
    // The first match wins when several rows have the same name.
    for (size_t i = 0; i < shown->rows.size(); ++i) {
        if (shown->rows[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// True means that a picker was open, not that a file was chosen. When activateRow returns no
// value, the picker stays open and the callback is kept for a later tap.
bool ScriptedFilePicker::tapRow(size_t row) {
    if (!state_->model) {
        return false;
    }
    std::optional<std::string> chosen = state_->model->activateRow(row);
    if (chosen) {
        // Closed first, as the screen closes before the answer runs; the answer may
        // destroy the handle.
        FilePickerCallback done = std::move(state_->done);
        state_->close();
        if (done) {
            done(std::move(chosen));
        }
    }
    return true;
}

bool ScriptedFilePicker::tapRowNamed(const std::string& name) {
    std::optional<size_t> row = rowNamed(name);
    // False when no picker is open or the current page has no such row; the model is not touched
    // then.
    return row && tapRow(*row);
}

bool ScriptedFilePicker::pressBack() {
    // A picker whose page has back disabled refuses the press, as a greyed-out button would.
    if (!state_->model || !state_->model->currentPage().backEnabled) {
        return false;
    }
    state_->model->goBack();
    return true;
}

bool ScriptedFilePicker::pressCancel() {
    if (!state_->model) {
        return false;
    }
    // Taken out first because close() clears it. Closing must also come before the call: a
    // callback that shows a new picker would otherwise have it closed right after.
    FilePickerCallback done = std::move(state_->done);
    state_->close();
    if (done) {
        // An empty optional tells the caller that nothing was chosen.
        done(std::nullopt);
    }
    return true;
}

}  // namespace tessera::testing
