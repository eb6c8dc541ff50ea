#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace tessera {

// What unpacking does with a file that already exists in the target folder.
enum class ExistingFiles { Keep, Replace };

struct UnzipReport {
    int written = 0;  // files written
    int kept = 0;     // files that existed and were left as they were
    int refused = 0;  // entries whose name would land outside the target folder
    int failed = 0;   // entries that could not be read or written (damaged data)
};

// The entry name as a path inside the target folder: backslashes become slashes, empty
// and "." components drop out. No value for a name that would land outside the folder
// (an absolute name or one with a ".." component) or that names nothing.
std::optional<std::string> safeEntryPath(std::string_view entryName);

// The steps of an entry name that stays inside its folder, joined with "/" (backslashes
// read as "/", empty and "." steps dropped); "" for a name without steps. No value for
// absolute names and names with a ".." step.
std::optional<std::string> entryPathComponents(std::string_view entryName);

// Unpacks a zip archive into the folder (created when missing). Entries that would land
// outside the folder are refused and the rest still unpacks; a damaged entry is left
// out (a file it half wrote is removed). Fails only when the archive cannot be opened
// or its directory cannot be read at all.
Result<UnzipReport> unzipArchive(const std::string& archivePath, const std::string& targetFolder,
                                 ExistingFiles existing);

// Writes a zip archive holding every file under the folder, named relative to it.
// Progress, when given, is told each file as it is added.
Status zipFolder(const std::string& folder, const std::string& archivePath,
                 const std::function<void(const std::string&)>& progress = {});

}  // namespace tessera
