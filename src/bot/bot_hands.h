#pragma once
// The bot's fingers and pad. A tap is a press on a button's centre and a release there on the
// next frame, fed through an input router exactly as the window feeds a player's touches; the
// pedals and steering go through the pad that the truck's own input reads. Nothing here calls a
// controller.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace tg {

class Button;
class Engine;

// The buttons whose scene binding calls `operation` ("Class.Operation", or with its argument
// "Class.Operation(1)"), and those among them a player could tap now.
std::vector<Button*> buttons_bound_to(const Engine& engine, std::string_view operation);
Button* tappable_bound_to(const Engine& engine, std::string_view operation);
// Why none of those could be tapped: each one's path and reason, or that none is bound.
std::string why_none_tappable(const Engine& engine, std::string_view operation);

class BotHands {
public:
    // Hooks into the engine's event step. Made after anything else that feeds input (the
    // window), so the bot's pad is the one the truck reads.
    explicit BotHands(Engine& engine);
    ~BotHands();
    BotHands(const BotHands&) = delete;
    BotHands& operator=(const BotHands&) = delete;

    // Presses on the button's centre in the coming frame and lets go in the one after; false
    // when a player could not tap it now or a tap is still under way.
    bool tap(const Button& button);
    // True while a tap's press or release is still to be delivered.
    bool tapping() const;
    // The pad from the coming frame on, until changed.
    void drive(const DrivingInput& in);
    void let_go();

private:
    struct State;
    Engine& engine_;
    std::shared_ptr<State> state_;
};

}  // namespace tg
