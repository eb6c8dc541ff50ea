#include "plugins/device/EUExEMail.h"

namespace tessera {

EUExEMail::EUExEMail(PageChannel& page) : EUExBase(page) {
    mType = 7;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing receiver is reported as 1080101; a missing subject, content or attachment
        // is left out of the mail.
        {"open", kOpen, 0},
    });
}

void EUExEMail::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
    }
}

}  // namespace tessera
