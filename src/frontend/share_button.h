#pragma once
// The main menu's share button: hands a line about the game with its store address to the
// phone's share sheet (the desktop's clipboard).
#include <optional>
#include <string>

#include "platform/component.h"

namespace tg {

// Hands a line about the game and its store address to the share sheet.
class ShareButton : public Component {
    TG_COMPONENT(ShareButton)
public:
    std::string StoreUrl;  // this game's store page

    static constexpr const char* kLead = "Deliver on time in City Cargo Truck: ";
    std::string share_text() const { return kLead + StoreUrl; }

    void Share();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("StoreUrl", StoreUrl);
        v.operation("Share", &ShareButton::Share);
    }
};

}  // namespace tg
