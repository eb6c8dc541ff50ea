#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "util/GLibLifetime.h"

#include "util/GLibPtr.h"

namespace tessera::app {

// `tessera run SRC --watch`: watches every folder of the source (GIO file monitors, new
// folders included) and, once changes have settled for kSettleMs, packs the source again
// into its cache bundle and calls `reload` with the file that changed last. A source that
// no longer packs is reported on standard error and the running bundle stays as it was.
// Hidden files and editors' backups (".name", "name~") and settings.json are not watched.
class SourceWatch {
  public:
    SourceWatch(std::string sourceFolder, std::string settingsFile,
                std::function<void(const std::string& changed)> reload);
    ~SourceWatch();
    SourceWatch(const SourceWatch&) = delete;
    SourceWatch& operator=(const SourceWatch&) = delete;

    static constexpr guint kSettleMs = 250;

  private:
    void watchFolder(const std::string& folder);
    static void onChanged(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event,
                          gpointer self);
    void repack();

    std::string source_;
    std::string settings_;
    std::function<void(const std::string&)> reload_;
    std::vector<GRefPtr<GFileMonitor>> monitors_;
    std::vector<std::string> watched_;
    std::string lastChanged_;
    OwnedSource settle_;
};

}  // namespace tessera::app
