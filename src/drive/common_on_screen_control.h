#pragma once
// Marks an object of the drive's on-screen controls; the scenes place it, nothing reads it.
#include "platform/component.h"

namespace tg {

class CommonOnScreenControl : public Component {
    TG_COMPONENT(CommonOnScreenControl)
public:
    template <class V>
    void describe(V&) {}
};

}  // namespace tg
