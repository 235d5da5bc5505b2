#include "qa/qa_setup.h"

#include "qa/qa_ads_commands.h"
#include "qa/qa_drive_commands.h"
#include "qa/qa_pointer_commands.h"
#include "qa/qa_setup_commands.h"

namespace tg {

// A module with commands of its own adds its registration call here.
QaCommands qa_game_commands() {
    QaCommands c;
    add_core_qa_commands(c);
    add_ads_qa_commands(c);
    add_drive_qa_commands(c);
    add_pointer_qa_commands(c);
    add_setup_qa_commands(c);
    return c;
}

}  // namespace tg
