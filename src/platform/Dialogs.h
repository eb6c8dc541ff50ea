#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // in order; index 0 is the first
    bool hasTextField = false;
    std::string textFieldValue;        // the text the field starts with
    std::string textFieldPlaceholder;  // shown greyed while the field is empty
    // The button that Escape and closing the dialog answer. Without one the dialog stays
    // open: they never choose an action for the user, and the page still gets an answer.
    std::optional<size_t> cancelButton;
    // A notice no page waits on: without a cancel button, Escape and closing close it
    // with no answer instead of leaving it open.
    bool closesWithoutAnswer = false;
};

// The answer to an alert: the index of the pressed button and the field's text.
using AlertCallback = std::function<void(int buttonIndex, const std::string& text)>;

struct ActionSheetRequest {
    std::string title;
    std::string cancelLabel;
    std::vector<std::string> labels;
};

// Labels are 0 .. n-1; the cancel button answers n (its index after the labels).
using ActionSheetCallback = std::function<void(int buttonIndex)>;

// A shown dialog. Destroying it dismisses the dialog without an answer.
class DialogHandle {
  public:
    virtual ~DialogHandle() = default;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual std::unique_ptr<DialogHandle> showAlert(const AlertRequest& request,
                                                    AlertCallback callback) = 0;
    virtual std::unique_ptr<DialogHandle> showActionSheet(const ActionSheetRequest& request,
                                                          ActionSheetCallback callback) = 0;
};

}  // namespace tessera
