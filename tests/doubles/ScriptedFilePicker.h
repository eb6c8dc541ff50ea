#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FilePicker.h"

namespace tessera::testing {

// A file picker that a test operates. It drives the core's model exactly as the screen
// does: a tap asks the model, and a chosen path closes the picker and answers; back and
// cancel likewise. Destroying the handle the core holds closes the picker unanswered.
class ScriptedFilePicker final : public FilePicker {
  public:
    ScriptedFilePicker();
    ~ScriptedFilePicker() override;
    ScriptedFilePicker(const ScriptedFilePicker&) = delete;
    ScriptedFilePicker& operator=(const ScriptedFilePicker&) = delete;

    std::unique_ptr<FilePickerHandle> showPicker(FilePickerModel& model,
                                                 FilePickerCallback done) override;

    // How many pickers were shown, and whether one is open now.
    size_t shownCount() const;
    bool isOpen() const;
    // The page the open picker shows; nothing when none is open.
    std::optional<FilePickerPage> page() const;
    // The index of the row with that name on the open picker's page, or no value.
    std::optional<size_t> rowNamed(const std::string& name) const;

    // The user's actions on the open picker. False when no picker is open (or back is
    // not enabled, for pressBack).
    bool tapRow(size_t row);
    bool tapRowNamed(const std::string& name);
    bool pressBack();
    bool pressCancel();

    struct SharedState;

  private:
    std::shared_ptr<SharedState> state_;
};

}  // namespace tessera::testing
