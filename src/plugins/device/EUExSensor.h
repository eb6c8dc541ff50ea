#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexSensor, which is to stream the accelerometer and the magnetometer to a page
// as events.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExSensor : public EUExBase {
  public:
    explicit EUExSensor(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
