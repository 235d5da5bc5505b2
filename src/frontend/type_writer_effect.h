#pragma once
// Types a statement into the text widget on its object, one character at a time, on real time:
// it keeps typing while the game is paused.
#include <string>

#include "platform/component.h"

namespace tg {

// Types a statement into its text one character at a time, on real time.
class TypeWriterEffect : public Component {
    TG_COMPONENT(TypeWriterEffect)
public:
    static inline Handle<TypeWriterEffect> instance;

    float delay = 0.1f;  // real seconds between two characters
    std::string LevelStatement;
    std::string currentText;

    void awake() override;
    void start() override;
    void GiveInstruction(std::string myInstruction);
    // Two of these may run at once; each types on its own schedule and the last to end wins.
    Routine ShowText(std::string CurrentStatement);

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("delay", delay);
        v.field("LevelStatement", LevelStatement);
        v.field("currentText", currentText);
        v.operation("GiveInstruction", &TypeWriterEffect::GiveInstruction);
    }
};

// The first `n` characters of `text` as the game counts them (16-bit units), never splitting a
// character that takes two of them or its UTF-8 bytes.
std::string first_characters(const std::string& text, std::size_t n);
// The number of 16-bit units of `text`.
std::size_t character_count(const std::string& text);

}  // namespace tg
