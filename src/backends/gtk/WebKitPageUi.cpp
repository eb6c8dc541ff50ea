// What a WebKit page view shows of its own besides the page: the page's dialogs (alert,
// confirm, prompt, beforeunload) in the application's dialogs, new windows the page asks
// for, and the context menu.
#include "backends/gtk/WebKitWebContent.h"

#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/Log.h"

namespace tessera::gtk {

// Pages run in one view: a page that asks for a new window (window.open, a link with
// target=_blank) gets a web address opened in the user's browser; anything else would
// leave the application's confinement and is refused.
void WebKitWebContent::openElsewhere(const std::string& url) {
    const char* scheme = g_uri_peek_scheme(url.c_str());
    const std::string_view name = scheme ? std::string_view(scheme) : std::string_view();
    if (name != "http" && name != "https") {
        consoleLog("a page asked for a new window for " + url +
                   ": only web addresses open, in the browser");
        return;
    }
    if (MainLoop* loop = platform().mainLoop) {
        loop->openUrl(url);
    }
}

// window.open asks for a new page view, which is never made: the address goes where a new
// window's would (see openElsewhere).
GtkWidget* WebKitWebContent::onCreate(WebKitWebView*, WebKitNavigationAction* action,
                                      gpointer self) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    static_cast<WebKitWebContent*>(self)->openElsewhere(uri ? uri : "");
    return nullptr;
}

// The dialogs are modal to the application's window and titled with its name, like
// uexWindow's; confirm, prompt and beforeunload have a cancel button, which Escape and
// closing answer; an alert stays until its one button is pressed.
gboolean WebKitWebContent::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                          gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs) {
        consoleLog("a page dialog was not shown: no dialogs are installed");
        return FALSE;
    }
    AlertRequest request;
    request.title = AppEnvironment::current().infoList().bundleName().value_or("Tessera");
    const char* message = webkit_script_dialog_get_message(dialog);
    request.message = message ? message : "";
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        request.buttons = {"确定"};
    } else {
        request.buttons = {"确定", "取消"};
        request.cancelButton = 1;
    }
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        request.hasTextField = true;
        const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
        request.textFieldValue = text ? text : "";
    }
    auto pending = std::make_unique<PageDialog>();
    pending->dialog = webkit_script_dialog_ref(dialog);
    PageDialog* shown = pending.get();
    content->pageDialogs_.push_back(std::move(pending));
    WeakLifetime alive = content->lifetime_.weak();
    shown->handle =
        dialogs->showAlert(request, [content, shown, alive](int button, const std::string& text) {
            if (alive) {
                content->answerPageDialog(shown, button, text);
            }
        });
    return TRUE;
}

void WebKitWebContent::answerPageDialog(PageDialog* shown, int button, const std::string& text) {
    auto found = std::find_if(pageDialogs_.begin(), pageDialogs_.end(),
                              [shown](const auto& dialog) { return dialog.get() == shown; });
    if (found == pageDialogs_.end()) {
        return;
    }
    WebKitScriptDialog* dialog = shown->dialog;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, button == 0);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // Cancel answers null, as in a browser.
            if (button == 0) {
                webkit_script_dialog_prompt_set_text(dialog, text.c_str());
            }
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
        default:
            break;
    }
    // The answer closes the page's dialog (in the entry's destructor); the dialog on
    // screen has already gone, and its handle may go while its answer runs.
    pageDialogs_.erase(found);
}

// A shipped application has no browser menu (its Reload would throw the application's
// state away); editable fields keep cut, copy and paste. The inspector brings the full
// menu back.
gboolean WebKitWebContent::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                         WebKitHitTestResult* hit, gpointer) {
    if (!webkit_hit_test_result_context_is_editable(hit)) {
        return TRUE;
    }
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* link = items; link; link = link->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(link->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
                break;
            default:
                webkit_context_menu_remove(menu, item);
                break;
        }
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace tessera::gtk
