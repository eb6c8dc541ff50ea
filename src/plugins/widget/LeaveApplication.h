#pragma once

#include <memory>
#include <string>

#include "platform/Dialogs.h"

namespace tessera {

// Whether emptying the temporary folder names every entry on the console or only the
// entries that could not be removed.
enum class RemovalLog { FailuresOnly, EveryEntry };

// Removes every entry of the folder (folders with their content; links are removed, never
// followed). An entry that cannot be removed is named on the console and the others still
// go. Returns how many entries failed; a missing folder has nothing to remove.
int emptyTemporaryFolder(const std::string& folder, RemovalLog log);

// Asks the user whether to leave the application. "退出" empties the application's
// temporary folder and ends the process with status 0; "取消" only closes the alert.
// The alert stays open as long as the returned handle lives; without installed dialogs
// nothing is shown and the handle is null.
std::unique_ptr<DialogHandle> askToLeaveApplication(RemovalLog log);

}  // namespace tessera
