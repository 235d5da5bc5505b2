#include "frontend/save_aside_notice.h"

#include "platform/engine.h"
#include "services/sound_manager.h"

namespace tg {

void SaveAsideNotice::update() {
    SaveStore& store = engine().store();
    // One at a time: a second piece of news waits until the first is read.
    if (store.file_event() == SaveFileEvent::None || Panel->active_self()) return;
    const SaveFileEvent event = store.take_file_event();
    Message->text = event == SaveFileEvent::SetAsideAtStart ? kSetAsideText : kWrittenAgainText;
    Panel->set_active(true);
}

void SaveAsideNotice::OkClick() {
    SoundManager::instance->ButtonClick();
    Panel->set_active(false);
}

}  // namespace tg
