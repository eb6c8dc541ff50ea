#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexLocation: streams the device's position to a page as
// uexLocation.onChange events and turns a coordinate into a postal address. The location source
// is one for the whole process.
class EUExLocation : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpenLocation = 0,
        kGetAddress = 1,
    };

    explicit EUExLocation(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
