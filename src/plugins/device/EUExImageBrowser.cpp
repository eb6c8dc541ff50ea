#include "plugins/device/EUExImageBrowser.h"

namespace tessera {

const MethodTable EUExImageBrowser::kMethods = MethodTable::of<EUExImageBrowser>({
    {"pick", 0, kNotBuiltYet},
    {"open", 1, kNotBuiltYet},
});

EUExImageBrowser::EUExImageBrowser(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
