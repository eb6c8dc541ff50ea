#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexZip: packs one file into a zip archive or unpacks a zip archive into a
// folder, synchronously within the command, and answers each with one callback.
class EUExZip : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kZip = 0,
        kUnzip = 1,
    };

    explicit EUExZip(EBrowserView& view);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
