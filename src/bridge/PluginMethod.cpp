/*
 * Looks a script method name up in two steps, name to index and then index to row.
 */
#include "bridge/PluginMethod.h"

namespace tessera {

const MethodTable& MethodTable::none() {
    static const MethodTable empty;
    return empty;
}

const PluginMethod* MethodTable::find(std::string_view name) const {
    auto named = indexes_.find(std::string(name));
    if (named == indexes_.end()) {
        return nullptr;
    }
    // Names may share an index; the row listed first then answers for them.
    for (const PluginMethod& row : rows_) {
        if (row.index == named->second) {
            return &row;
        }
    }
    return nullptr;
}

void MethodTable::add(const PluginMethod& row) {
    indexes_[std::string(row.name)] = row.index;
    rows_.push_back(row);
}

}  // namespace tessera
