#include "plugins/widget/LeaveApplication.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/AppControl.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/Log.h"
#include "widget/FileTree.h"

namespace tessera {

int emptyTemporaryFolder(const std::string& folder, RemovalLog log) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) {
        return 0;
    }
    // The entries are listed first, so removing them does not disturb the listing.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    if (error) {
        NSLog("Failed to delete: %@ (error: %@)", folder, error.message());
        return 1;
    }
    int failures = 0;
    for (const std::filesystem::path& entry : entries) {
        if (log == RemovalLog::EveryEntry) {
            NSLog("+++++Broad+++++: %@", entry.string());
        }
        // Every item is tried: one that cannot go does not keep the others of its folder.
        if (!removeTree(entry.string())) {
            NSLog("Failed to delete: %@ (error: %@)", entry.string(),
                  "not every item could be removed");
            ++failures;
        }
    }
    return failures;
}

std::unique_ptr<DialogHandle> askToLeaveApplication(RemovalLog log) {
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs) {
        consoleLog("no dialogs are installed; the request to leave the application is ignored");
        return nullptr;
    }
    AlertRequest request;
    request.title = "退出提示";
    request.message = "确定要退出应用吗？";
    request.buttons = {"退出", "取消"};
    // Escape must never quit (and empty the temporary folder): it answers "取消".
    request.cancelButton = 1;
    return dialogs->showAlert(request, [log](int buttonIndex, const std::string& /*text*/) {
        if (buttonIndex != 0) {
            return;
        }
        (void)emptyTemporaryFolder(AppEnvironment::current().temporaryPath(), log);
        if (AppControl* control = platform().appControl) {
            control->quit(0);
        } else {
            consoleLog("no application control is installed; the application keeps running");
        }
    });
}

}  // namespace tessera
