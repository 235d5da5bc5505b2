#include "qa/qa_setup_commands.h"

#include "session/game_session.h"

namespace tg {

void add_setup_qa_commands(QaCommands& cmds) {
    // The mode screen reads the variant when it first wakes, so this belongs before the menu
    // loads (or before a relaunch); it lasts for the rest of the run.
    cmds.add("set-variant", {"set-variant delivery|missions", [](const QaArgs& a) -> QaAction {
                                 a.expect_count(1);
                                 GameVariant v = a.choice(0, {"delivery", "missions"}) == 0 ? GameVariant::Delivery
                                                                                            : GameVariant::Missions;
                                 return [v](QaContext& qa) { qa.session().settings().variant = v; };
                             },
                             true});
    // Activation runs the object's hooks (a controller's opening), as when a screen hands over.
    cmds.add("set-active", {"set-active TARGET true|false", [](const QaArgs& a) -> QaAction {
                                a.expect_count(2);
                                QaTarget t = a.target(0);
                                bool on = a.boolean(1);
                                return [t, on](QaContext& qa) {
                                    QaReached at = qa.resolve(t);
                                    if (!at.object) qa.cannot_run(t.text + " is a field, not an object");
                                    at.object->set_active(on);
                                };
                            }});
}

}  // namespace tg
