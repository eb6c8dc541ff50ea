#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexCamera: lets a page take a photo with the camera. The photo is stored in
// the widget's photo folder under the next name of its rolling counter, and the page receives
// its path.
class EUExCamera : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
    };

    explicit EUExCamera(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
