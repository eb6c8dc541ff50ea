#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexImageBrowser: lets the user pick a picture from the photo library,
// stored as a JPEG file and reported by path, and shows a set of pictures (web addresses or
// files of the widget) full screen: one in a single-photo viewer, several in a thumbnail grid.
class EUExImageBrowser : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kPick = 0,
        kOpen = 1,
    };

    explicit EUExImageBrowser(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
