#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexXmlHttpMgr, which is to make HTTP requests on a page's behalf: opened under
// an operation id, given form fields and files, sent once, the whole response body reported in one
// event.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExXmlHttpMgr : public EUExBase {
  public:
    explicit EUExXmlHttpMgr(PageChannel& page);
};

}  // namespace tessera
