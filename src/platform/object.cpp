/*
 * Hands out ids from 1 up, leaving 0 for unset handles.
 */
#include "platform/object.h"

namespace tg::detail {

std::uint64_t next_instance_id() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace tg::detail
