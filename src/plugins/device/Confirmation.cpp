#include "plugins/device/Confirmation.h"

#include <utility>

#include "platform/Platform.h"
#include "util/Log.h"

namespace tessera {

void Confirmations::ask(const std::string& message, std::function<void()> confirmed,
                        std::function<void()> declined) {
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs) {
        consoleLog("no dialogs on this platform: the action that needs confirming is not done");
        return;
    }
    AlertRequest request{kTitle, message, {kCancel, kConfirm}};
    // Escape and closing the dialog decline; they never confirm for the user.
    request.cancelButton = 0;
    const int id = nextId_++;
    // The handle is dropped when answered; the dialogs object keeps the callback alive
    // while it runs, and the actions touch nothing of this object after the erase.
    auto answer = [this, id, confirmed = std::move(confirmed), declined = std::move(declined)](
                      int button, const std::string&) {
        auto yes = confirmed;
        auto no = declined;
        open_.erase(id);
        if (button == 1) {
            if (yes) {
                yes();
            }
        } else if (no) {
            no();
        }
    };
    open_[id] = dialogs->showAlert(request, std::move(answer));
}

}  // namespace tessera
