#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "plugins/data/ZipWorker.h"

namespace tessera {

// The script object uexZip: packs one file into a zip archive or unpacks a zip archive into a
// folder, synchronously within the command, and answers each with one callback.
class EUExZip : public EUExBase {
  public:
    explicit EUExZip(PageChannel& page);
    static const MethodTable kMethods;
    ~EUExZip() override;

    // The script methods, with the paths as the page passed them (no value when missing
    // or empty: such a path is reported as fault 01 of the method).
    void zipWithSrcPath(const Filled<std::string>& srcPath, const Filled<std::string>& zippedPath);
    void unzipWithSrcPath(const Filled<std::string>& srcPath,
                          const Filled<std::string>& unzippedPath);

    // The archive worker, used for one archive at a time.
    std::unique_ptr<ZipWorker> zipObj;

  private:
    // The page's path as a file-system path; no value when it is missing, empty, does not
    // decode or names no file.
    std::optional<std::string> filePath(const Filled<std::string>& path) const;
    ZipWorker& worker();
};

}  // namespace tessera
