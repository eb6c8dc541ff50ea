#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexDownloaderMgr, which is to download a file from an address to a path of the
// page's choosing under an operation id, reporting progress in percent and continuing interrupted
// downloads.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExDownloaderMgr : public EUExBase {
  public:
    explicit EUExDownloaderMgr(PageChannel& page);
};

}  // namespace tessera
