#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexUploaderMgr: uploads one file as an HTTP form post and reports its
// progress and the server's answer through uexUploaderMgr.onStatus. A page creates an uploader
// under an operation id with the target address, then uploads a file with it under a form field
// name, optionally shrinking a photo first.
class EUExUploaderMgr : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kCreateUploader = 0,
        kCloseUploader = 1,
        kUploadFile = 3,
    };

    explicit EUExUploaderMgr(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
