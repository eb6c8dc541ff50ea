#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexAudio, which is to play one sound file in the background, short sounds
// loaded once and played by number, a full-screen player over a list of files, and a recorder
// screen that hands the path of its recording to the page.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExAudio : public EUExBase {
  public:
    explicit EUExAudio(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
