/*
 * Linear searches by exact name over what a describe block collected.
 */
#include "platform/describe.h"

namespace tg {

// Points into fields_, so adding another field may leave it dangling; the first of duplicate names
// wins.
const FieldRef* Describer::find_field(std::string_view name) const {
    for (auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const OperationRef* Describer::find_operation(std::string_view name) const {
    for (auto& o : operations_)
        if (o.name == name) return &o;
    return nullptr;
}

}  // namespace tg
