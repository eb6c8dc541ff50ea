#pragma once

#include <string>
#include <vector>

#include "util/Result.h"
#include "widget/ZipArchive.h"

namespace tessera {

// The archive worker of uexZip: packs one file into a new archive and unpacks archives,
// one at a time, with the widget layer's unzip engine. It keeps its copy buffer for
// packing between calls.
class ZipWorker {
  public:
    ZipWorker();

    // Writes a new archive at archivePath holding the source as its one entry, named
    // after the source's last path component, deflated, stamped with the source's
    // modification time. A source that cannot be read (a folder) gives an empty entry.
    // The archive is written beside its final place and moved there when complete, so
    // an older archive is replaced only by a whole one (and zipping a file onto itself
    // keeps its data). Fails when the source does not exist or is neither a file nor a
    // folder (a device, FIFO or socket), when a folder is in the archive's place, or when
    // the archive cannot be written. A file is read up to the size it had when opened.
    Status zip(const std::string& sourcePath, const std::string& archivePath);

    // Unpacks every entry into the target folder (which must exist) with unzipArchive,
    // replacing existing files: entries that would land outside the folder, also through
    // a link inside it, are refused; damaged entries are left out; the rest still unpack.
    // A missing, truncated or empty archive, or an entry that cannot be opened, stops the
    // unpacking there.
    UnzipOutcome unzip(const std::string& archivePath, const std::string& targetFolder);

  private:
    std::vector<char> buffer_;
};

}  // namespace tessera
