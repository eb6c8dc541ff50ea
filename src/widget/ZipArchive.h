#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace tessera {

// What unpacking does with a file that already exists in the target folder.
enum class ExistingFiles { Keep, Replace };

// The name of an archive entry as a place inside the target folder.
struct ArchiveEntryPath {
    // The steps of the name joined with "/"; "" names the target folder itself.
    std::string path;
    // The name ends in "/" or "\": the entry is a folder.
    bool isFolder = false;

    bool operator==(const ArchiveEntryPath&) const = default;
};

// Reads an entry name: backslashes are folder separators, empty and "." steps drop out.
// No value for a name that would land outside the folder (an absolute name, a ".." step),
// that holds a NUL, or that names no file (a file entry without steps).
std::optional<ArchiveEntryPath> entryPathInsideFolder(std::string_view entryName);

// What unpacking an archive did.
struct UnzipOutcome {
    // Every entry was read up to the end of the archive's directory (never so for an
    // empty archive), and none was refused or damaged.
    bool succeeded = false;
    int filesWritten = 0;
    int foldersMade = 0;
    // Files that existed and were left as they were (ExistingFiles::Keep).
    int kept = 0;
    // Entries that would land outside the target folder, by name or through a link.
    int refused = 0;
    // Entries whose data could not be read or written; the file they would have replaced
    // is left as it was.
    int damaged = 0;
};

// The one unzip engine: the space widget's installation and uexZip both unpack with it.
//
// Unpacks every entry of a zip archive into the target folder, which is made with its
// parents when missing. Nothing is ever created or written outside the folder: entry names
// that would leave it are refused, and each folder an entry needs is walked from the
// target one step at a time, following a link only when it stays inside the target. A
// file is written beside its place and then moved there, so a link standing at its place
// is replaced, never written through, and a damaged entry never costs the file it would
// replace. Files get the entry's date as their modification time. Refused and damaged
// entries are left out and the rest still unpack; an entry that cannot be opened stops
// the unpacking there (files unpacked before it stay). Fails only when the target cannot
// be made or the archive cannot be opened.
Result<UnzipOutcome> unzipArchive(const std::string& archivePath, const std::string& targetFolder,
                                  ExistingFiles existing);

// Writes a zip archive holding every file under the folder, named relative to it.
// Progress, when given, is told each file as it is added.
Status zipFolder(const std::string& folder, const std::string& archivePath,
                 const std::function<void(const std::string&)>& progress = {});

}  // namespace tessera
