/*
 * Measures and cuts UTF-8 text in 16-bit units, and uses this to show a statement as a growing
 * prefix in the Text on the same object. Both start and GiveInstruction run ShowText, which holds
 * its own copy of the statement.
 */
#include "frontend/type_writer_effect.h"

#include "platform/ui.h"

namespace tg {

namespace {

// Length in bytes and in 16-bit units of the UTF-8 sequence starting at text[i]. A byte that
// starts no valid sequence counts as one character of its own.
struct Step {
    std::size_t bytes;
    std::size_t units;
};
Step step_at(const std::string& text, std::size_t i) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xE2 >> 4 is 0xE, so 3 bytes. A continuation byte
    // such as 0x82 matches no pattern and gives 0.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) return {1, 1};
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {1, 1};
    // Four-byte sequences lie above 0xFFFF and need a surrogate pair.
    return {len, len == 4 ? 2u : 1u};
}

}  // namespace

std::size_t character_count(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        Step s = step_at(text, i);
        units += s.units;
        i += s.bytes;
    }
    return units;
}

std::string first_characters(const std::string& text, std::size_t n) {
    std::size_t units = 0, i = 0;
    while (i < text.size()) {
        Step s = step_at(text, i);
        // With n = 1, a leading two-unit character is left out whole and the result is empty.
        if (units + s.units > n) break;
        units += s.units;
        i += s.bytes;
    }
    return text.substr(0, i);
}

void TypeWriterEffect::awake() { instance = this; }

void TypeWriterEffect::start() { start_routine("ShowText", ShowText(LevelStatement)); }

void TypeWriterEffect::GiveInstruction(std::string myInstruction) {
    LevelStatement = myInstruction;
    start_routine("ShowText", ShowText(std::move(myInstruction)));
}

Routine TypeWriterEffect::ShowText(std::string CurrentStatement) {
    std::size_t length = character_count(CurrentStatement);
    // Starting at 0 clears the old text first, so 10 units take 11 steps.
    for (std::size_t n = 0; n <= length; ++n) {
        currentText = first_characters(CurrentStatement, n);
        get_component<Text>()->text = currentText;
        co_await wait_real_seconds(delay);
    }
}

std::optional<FieldProblem> TypeWriterEffect::check_scene_data() const {
    if (!game_object().get_component<Text>()) return FieldProblem{"LevelStatement", "types into a Text on its own object, and there is none"};
    if (!(delay >= 0.0f)) return FieldProblem{"delay", "is 0 or more seconds"};
    return std::nullopt;
}

}  // namespace tg
