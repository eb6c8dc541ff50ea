#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexContact: gives a page the address book. The user can pick a person in
// the contact picker, and a page can add, delete, modify and search entries by name; every
// change asks the user first.
class EUEXContact : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
        kAddItem = 1,
        kDeleteItem = 2,
        kModifyItem = 3,
        kSearchItem = 4,
    };

    explicit EUEXContact(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
