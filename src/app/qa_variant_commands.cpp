#include "app/qa_variant_commands.h"

#include "app/game_session.h"

namespace tg {

void add_variant_qa_commands(QaCommands& cmds) {
    // The mode screen reads the variant when it first wakes, so this belongs before the menu
    // loads (or before a relaunch); it lasts for the rest of the run.
    cmds.add("set-variant", {"set-variant delivery|missions", [](const QaArgs& a) -> QaAction {
                                 a.expect_count(1);
                                 GameVariant v = a.choice(0, {"delivery", "missions"}) == 0 ? GameVariant::Delivery
                                                                                            : GameVariant::Missions;
                                 return [v](QaContext& qa) { qa.session().settings().variant = v; };
                             },
                             true});
}

}  // namespace tg
