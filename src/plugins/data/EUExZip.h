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

    // The script methods, with the paths as the page passed them (no value when missing:
    // a missing path is reported as fault 01 of the method).
    void zipWithSrcPath(const std::optional<std::string>& srcPath,
                        const std::optional<std::string>& zippedPath);
    void unzipWithSrcPath(const std::optional<std::string>& srcPath,
                          const std::optional<std::string>& unzippedPath);

    // The archive worker, used for one archive at a time.
    std::unique_ptr<ZipWorker> zipObj;

  private:
    // The page's path as a file-system path; no value when it is missing, does not
    // decode or names no file.
    std::optional<std::string> filePath(const std::optional<std::string>& path) const;
    ZipWorker& worker();
};

}  // namespace tessera
