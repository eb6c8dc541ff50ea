#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

// One person in the contact picker: the name shown and a line under it (the number or
// the address).
struct ContactPickerRow {
    std::string name;
    std::string detail;
};

// A shown picker. Destroying it closes the screen without an answer.
class ContactPickerHandle {
  public:
    virtual ~ContactPickerHandle() = default;
};

// The index of the chosen row, or no value when the user cancelled. Called at most once,
// and never after the handle is gone.
using ContactPickerCallback = std::function<void(std::optional<size_t> chosenRow)>;

// A contact picker screen modal to the application window: a cancel button "取消" and one
// row per person.
class ContactPicker {
  public:
    virtual ~ContactPicker() = default;
    virtual std::unique_ptr<ContactPickerHandle> showContactPicker(
        std::vector<ContactPickerRow> rows, ContactPickerCallback done) = 0;
};

}  // namespace tessera
