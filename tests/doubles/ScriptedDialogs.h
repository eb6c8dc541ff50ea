#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace tessera::testing {

// Dialogs that a test answers. Every alert and action sheet the core shows is recorded;
// the test answers the newest one (or one by its index) with a button index, and the
// core's callback runs then. Destroying the handle the core holds dismisses a dialog
// that is still open: it can no longer be answered.
class ScriptedDialogs final : public Dialogs {
  public:
    enum class Kind { Alert, ActionSheet };
    enum class State { Open, Answered, Dismissed };

    struct Record {
        Kind kind;
        AlertRequest alert;        // when kind is Alert
        ActionSheetRequest sheet;  // when kind is ActionSheet
        State state = State::Open;
        int answeredButton = -1;
        std::string answeredText;

        bool isOpen() const { return state == State::Open; }
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    std::unique_ptr<DialogHandle> showAlert(const AlertRequest& request,
                                            AlertCallback callback) override;
    std::unique_ptr<DialogHandle> showActionSheet(const ActionSheetRequest& request,
                                                  ActionSheetCallback callback) override;

    // Every dialog shown, oldest first.
    const std::vector<Record>& shown() const;
    size_t count() const { return shown().size(); }
    size_t openCount() const;
    // The newest dialog, or nullptr when none was shown.
    const Record* newest() const;

    // Answers the newest dialog that is still open (of any kind) by pressing a button;
    // text is the alert's field text. False when no dialog is open.
    bool answer(int buttonIndex, const std::string& text = {});
    // Answers the dialog with the given index in shown(). False when it is not open.
    bool answerAt(size_t index, int buttonIndex, const std::string& text = {});

    // Shared with the handles, so that a handle outliving the dialogs does no harm.
    struct SharedState;

  private:
    std::shared_ptr<SharedState> state_;
};

}  // namespace tessera::testing
