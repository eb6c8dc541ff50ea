#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexDownloaderMgr: downloads a file from an address to a path of the page's
// choosing, reports its progress in percent through uexDownloaderMgr.onStatus, and can continue
// an interrupted download. Each downloader, created under an operation id, downloads once.
class EUExDownloaderMgr : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kCreateDownloader = 0,
        kCloseDownloader = 1,
        kDownload = 2,
    };

    explicit EUExDownloaderMgr(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
