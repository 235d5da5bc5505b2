#include "scenes/game_components.h"

#include "frontend/splash.h"

namespace tg {

void register_game_components(ComponentRegistry& r) {
    register_platform_components(r);
    r.add<Splash>();
}

}  // namespace tg
