#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Dialogs.h"

namespace tessera {

// The holder of one dialog that uexWindow raised: the shown dialog, what its text field
// shows when empty (prompts only) and the dialog's kind.
class BUIAlertView {
  public:
    enum Kind { kAlert = 0, kConfirm = 1, kPrompt = 2 };

    explicit BUIAlertView(int type) : mType(type) {}  // initWithType:

    std::unique_ptr<DialogHandle> mAlertView;
    // The placeholder of a prompt's text field; no value for dialogs without a field.
    std::optional<std::string> mTextField;
    int mType = kAlert;
    // Set once a button of this dialog was tapped; a replaced holder is let go then.
    bool mAnswered = false;
};

}  // namespace tessera
