/*
 * Shows alerts and action sheets as libadwaita message windows and passes the chosen button back
 * as a number. Both show methods name each response by its position, written as decimal text, and
 * the handle they return turns that text back into an index when the dialog responds. The handle
 * presents the dialog as it is constructed, so the buttons and the text field have to be added
 * before that. The parent is read when a dialog is built, so a later setParent affects only later
 * dialogs.
 */
#include "platform/gtk/AdwDialogs.h"

#include <adwaita.h>

#include <string>

#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

// One shown message dialog. The handle owns the dialog: destroying the handle closes
// it without an answer; an answer closes it and disconnects first, so the callback runs
// exactly once.
class MessageDialogHandle final : public DialogHandle {
  public:
    using Answer = std::function<void(int index, const std::string& text)>;

    // Takes its own reference so that the pointer stays valid until close, whatever GTK does with
    // the window. The entry may be null; it is borrowed, and lives inside the dialog.
    MessageDialogHandle(AdwMessageDialog* dialog, GtkEntry* entry, Answer answer)
        : dialog_(retainGRef(dialog)), entry_(entry), answer_(std::move(answer)) {
        responseHandler_ = g_signal_connect(dialog, "response",
                                            G_CALLBACK(&MessageDialogHandle::onResponse), this);
        gtk_window_present(GTK_WINDOW(dialog));
    }

    ~MessageDialogHandle() override { close(); }

  private:
    static void onResponse(AdwMessageDialog*, const char* response, gpointer data) {
        auto* self = static_cast<MessageDialogHandle*>(data);
        int index = static_cast<int>(g_ascii_strtoll(response, nullptr, 10));
        // Read before close, which destroys the dialog together with its entry.
        std::string text = self->entry_ ? gtk_editable_get_text(GTK_EDITABLE(self->entry_)) : "";
        // Moved to the stack so that the function survives if the callback destroys the handle.
        Answer answer = std::move(self->answer_);
        self->close();
        if (answer) {
            // The answer may destroy this handle; nothing of it is touched afterwards.
            answer(index, text);
        }
    }

    void close() {
        // After an answer the destructor comes here again and finds nothing left to close.
        if (!dialog_) {
            return;
        }
        g_signal_handler_disconnect(dialog_.get(), responseHandler_);
        gtk_window_destroy(GTK_WINDOW(dialog_.get()));
        dialog_.reset();
    }

    GRefPtr<AdwMessageDialog> dialog_;
    GtkEntry* entry_;
    Answer answer_;
    gulong responseHandler_ = 0;
};

}  // namespace

std::unique_ptr<DialogHandle> AdwDialogs::showAlert(const AlertRequest& request,
                                                    AlertCallback callback) {
    auto* dialog = ADW_MESSAGE_DIALOG(
        adw_message_dialog_new(parent_, request.title.c_str(), request.message.c_str()));
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        std::string id = std::to_string(i);
        adw_message_dialog_add_response(dialog, id.c_str(), request.buttons[i].c_str());
    }
    if (request.buttons.empty()) {
        adw_message_dialog_add_response(dialog, "0", "OK");
    }
    // Escape answers like the first button, the one that dismisses.
    adw_message_dialog_set_close_response(dialog, "0");
    GtkEntry* entry = nullptr;
    if (request.hasTextField) {
        entry = GTK_ENTRY(gtk_entry_new());
        gtk_editable_set_text(GTK_EDITABLE(entry), request.textFieldValue.c_str());
        adw_message_dialog_set_extra_child(dialog, GTK_WIDGET(entry));
    }
    return std::make_unique<MessageDialogHandle>(dialog, entry, std::move(callback));
}

std::unique_ptr<DialogHandle> AdwDialogs::showActionSheet(const ActionSheetRequest& request,
                                                          ActionSheetCallback callback) {
    auto* dialog =
        ADW_MESSAGE_DIALOG(adw_message_dialog_new(parent_, request.title.c_str(), nullptr));
    for (size_t i = 0; i < request.labels.size(); ++i) {
        std::string id = std::to_string(i);
        adw_message_dialog_add_response(dialog, id.c_str(), request.labels[i].c_str());
    }
    // Cancel takes the index after the last label: with three labels they use 0 to 2 and cancel
    // reports 3.
    std::string cancelId = std::to_string(request.labels.size());
    adw_message_dialog_add_response(dialog, cancelId.c_str(), request.cancelLabel.c_str());
    // Escape must be given this id: libadwaita's default, "close", would parse as 0 and pick the
    // first label.
    adw_message_dialog_set_close_response(dialog, cancelId.c_str());
    return std::make_unique<MessageDialogHandle>(
        dialog, nullptr,
        [callback = std::move(callback)](int index, const std::string&) { callback(index); });
}

}  // namespace tessera::gtk
