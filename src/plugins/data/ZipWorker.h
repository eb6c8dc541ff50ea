#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

struct unz_file_info64_s;

namespace tessera {

// What unpacking an archive did.
struct UnzipOutcome {
    // Every entry was read and unpacked.
    bool succeeded = false;
    int filesWritten = 0;
    int foldersMade = 0;
    // Entries whose name would land outside the target folder.
    int refused = 0;
    // Entries whose data could not be read or written; the file they would have replaced
    // is left as it was.
    int damaged = 0;
};

// The archive name of an entry as a path inside the target folder: backslashes become
// slashes, empty and "." components drop out, a trailing slash is kept. No value for a
// name that would land outside the folder (an absolute name, a ".." component) or that
// holds a NUL.
std::optional<std::string> entryPathInsideFolder(std::string_view entryName);

// The archive worker of uexZip: packs one file into a new archive and unpacks archives,
// one at a time. It keeps its copy buffer between calls.
class ZipWorker {
  public:
    ZipWorker();

    // Writes a new archive at archivePath holding the source as its one entry, named
    // after the source's last path component, deflated, stamped with the source's
    // modification time. A source that cannot be read (a folder) gives an empty entry.
    // The archive is written beside its final place and moved there when complete, so
    // an older archive is replaced only by a whole one (and zipping a file onto itself
    // keeps its data). Fails when the source does not exist, when a folder is in the
    // archive's place, or when the archive cannot be written.
    Status zip(const std::string& sourcePath, const std::string& archivePath);

    // Unpacks every entry into the target folder (which must exist), replacing existing
    // files and creating folders as entry names need; backslashes in names are folder
    // separators. Entries that would land outside the folder, also through a link
    // inside it, are refused; damaged entries are left out; the rest still unpack. Files
    // get the entry's date as their modification time. A missing, truncated or empty
    // archive, or an entry that cannot be opened, stops the unpacking there.
    UnzipOutcome unzip(const std::string& archivePath, const std::string& targetFolder);

  private:
    bool unpackCurrentEntry(void* archive, const unz_file_info64_s& info,
                            const std::string& destination);

    std::vector<char> buffer_;
};

}  // namespace tessera
