#include "backends/gtk/AdwDialogs.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

struct AdwDialogs::Registry {
    std::vector<const ShownDialog*> dialogs;
};

namespace {

// The response of Escape and of closing a dialog that has no cancel button.
constexpr std::string_view kDismissed = "dismissed";

// Response labels are mnemonic texts: an underscore marks the access key and is not
// shown. A page's label is shown as it was written, so each underscore is doubled.
std::string literalLabel(const std::string& label) {
    std::string escaped;
    escaped.reserve(label.size());
    for (char c : label) {
        escaped += c;
        if (c == '_') {
            escaped += '_';
        }
    }
    return escaped;
}

void addResponse(AdwMessageDialog* dialog, size_t index, const std::string& label) {
    std::string id = std::to_string(index);
    adw_message_dialog_add_response(dialog, id.c_str(), literalLabel(label).c_str());
}

// One shown message dialog. The handle owns the dialog: destroying the handle closes
// it without an answer; an answer closes it and disconnects first, so the callback runs
// exactly once. While on screen the dialog is listed in the registry of the dialogs
// that showed it.
class MessageDialogHandle final : public DialogHandle, private ModalScreen {
  public:
    using Answer = std::function<void(int index, const std::string& text)>;

    MessageDialogHandle(ShownDialog shown, std::weak_ptr<AdwDialogs::Registry> registry,
                        ModalScreens* screens, Answer answer)
        : dialog_(retainGRef(shown.dialog)),
          shown_(std::move(shown)),
          registry_(std::move(registry)),
          answer_(std::move(answer)) {
        responseHandler_ = SignalConnection::connect(
            dialog_.get(), "response", G_CALLBACK(&MessageDialogHandle::onResponse), this);
        gtk_window_present(GTK_WINDOW(dialog_.get()));
        if (auto registry = registry_.lock()) {
            registry->dialogs.push_back(&shown_);
        }
        if (screens) {
            listed_ = screens->add(*this);
        }
    }

    ~MessageDialogHandle() override { close(); }

    // --- ModalScreen ------------------------------------------------------------------
    std::string title() const override { return shown_.title; }
    std::string text() const override { return shown_.message; }
    std::vector<std::string> labels() const override { return shown_.labels; }

    std::string press(const std::string& label) override {
        auto found = std::find(shown_.labels.begin(), shown_.labels.end(), label);
        if (found == shown_.labels.end()) {
            return "the newest dialog has no button '" + label + "'";
        }
        const std::string id = std::to_string(found - shown_.labels.begin());
        // The answer runs the page's callback and closes the dialog, which may destroy
        // this handle: hold the dialog and touch nothing of this afterwards.
        GRefPtr<AdwMessageDialog> dialog = dialog_;
        if (!adw_message_dialog_get_response_enabled(dialog.get(), id.c_str())) {
            return "the button '" + label + "' is disabled";
        }
        adw_message_dialog_response(dialog.get(), id.c_str());
        return {};
    }

    std::string escape() override {
        GRefPtr<AdwMessageDialog> dialog = dialog_;
        adw_message_dialog_response(dialog.get(),
                                    adw_message_dialog_get_close_response(dialog.get()));
        return {};
    }

    std::string type(const std::string& text) override {
        if (!shown_.entry) {
            return "the newest dialog has no text field";
        }
        gtk_editable_set_text(GTK_EDITABLE(shown_.entry), text.c_str());
        return {};
    }

  private:
    static void onResponse(AdwMessageDialog*, const char* response, gpointer data) {
        auto* self = static_cast<MessageDialogHandle*>(data);
        if (std::string_view(response) == kDismissed) {
            self->answer_ = nullptr;
            self->close();
            return;
        }
        int index = static_cast<int>(g_ascii_strtoll(response, nullptr, 10));
        std::string text =
            self->shown_.entry ? gtk_editable_get_text(GTK_EDITABLE(self->shown_.entry)) : "";
        Answer answer = std::move(self->answer_);
        self->close();
        if (answer) {
            // The answer may destroy this handle; nothing of it is touched afterwards.
            answer(index, text);
        }
    }

    void close() {
        if (!dialog_) {
            return;
        }
        if (auto registry = registry_.lock()) {
            std::erase(registry->dialogs, &shown_);
        }
        listed_.reset();
        responseHandler_.disconnect();
        gtk_window_destroy(GTK_WINDOW(dialog_.get()));
        dialog_.reset();
        shown_.dialog = nullptr;
        shown_.entry = nullptr;
    }

    GRefPtr<AdwMessageDialog> dialog_;
    ShownDialog shown_;
    std::weak_ptr<AdwDialogs::Registry> registry_;
    Answer answer_;
    SignalConnection responseHandler_;
    ModalScreens::Registration listed_;
};

}  // namespace

AdwDialogs::AdwDialogs(GtkWindow* parent, ModalScreens* screens)
    : parent_(parent), screens_(screens), registry_(std::make_shared<Registry>()) {}

AdwDialogs::~AdwDialogs() = default;

const std::vector<const ShownDialog*>& AdwDialogs::shownDialogs() const {
    return registry_->dialogs;
}

std::unique_ptr<DialogHandle> AdwDialogs::showAlert(const AlertRequest& request,
                                                    AlertCallback callback) {
    auto* dialog = ADW_MESSAGE_DIALOG(
        adw_message_dialog_new(parent_, request.title.c_str(), request.message.c_str()));
    ShownDialog shown{dialog, nullptr, request.title, request.message, request.buttons};
    if (shown.labels.empty()) {
        shown.labels.emplace_back("OK");
    }
    for (size_t i = 0; i < shown.labels.size(); ++i) {
        addResponse(dialog, i, shown.labels[i]);
    }
    // Escape and closing answer the cancel button, or close the dialog with no answer.
    const std::string closeResponse =
        request.cancelButton && *request.cancelButton < shown.labels.size()
            ? std::to_string(*request.cancelButton)
            : std::string(kDismissed);
    adw_message_dialog_set_close_response(dialog, closeResponse.c_str());
    if (request.hasTextField) {
        shown.entry = GTK_ENTRY(gtk_entry_new());
        gtk_editable_set_text(GTK_EDITABLE(shown.entry), request.textFieldValue.c_str());
        gtk_entry_set_placeholder_text(shown.entry, request.textFieldPlaceholder.c_str());
        adw_message_dialog_set_extra_child(dialog, GTK_WIDGET(shown.entry));
    }
    return std::make_unique<MessageDialogHandle>(std::move(shown), registry_, screens_,
                                                 std::move(callback));
}

std::unique_ptr<DialogHandle> AdwDialogs::showActionSheet(const ActionSheetRequest& request,
                                                          ActionSheetCallback callback) {
    auto* dialog =
        ADW_MESSAGE_DIALOG(adw_message_dialog_new(parent_, request.title.c_str(), nullptr));
    ShownDialog shown{dialog, nullptr, request.title, "", request.labels};
    // The cancel button comes after the labels and answers their count.
    shown.labels.push_back(request.cancelLabel);
    for (size_t i = 0; i < shown.labels.size(); ++i) {
        addResponse(dialog, i, shown.labels[i]);
    }
    std::string cancelId = std::to_string(request.labels.size());
    adw_message_dialog_set_close_response(dialog, cancelId.c_str());
    return std::make_unique<MessageDialogHandle>(
        std::move(shown), registry_, screens_,
        [callback = std::move(callback)](int index, const std::string&) { callback(index); });
}

}  // namespace tessera::gtk
