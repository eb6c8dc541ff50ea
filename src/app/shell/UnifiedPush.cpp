/*
 * Picks one push distributor from a list of names, independent of the order they come in.
 */
#include "app/shell/UnifiedPush.h"

#include <algorithm>

namespace tessera::unifiedpush {

std::optional<std::string> chooseDistributor(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The bare prefix with nothing after it does not count.
        if (name.size() > std::string(kDistributorPrefix).size() &&
            name.rfind(kDistributorPrefix, 0) == 0) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace tessera::unifiedpush
