#pragma once
// Reads a record of a session back (`--replay FILE`).
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/record_format.h"

namespace tg {

// A record that cannot be replayed; the text names the file, the line and why.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole record. A file cut short (the game crashed while writing) reads up to its last whole
// frame; anything else that is not as README.md describes it, or a record of a newer format,
// throws RecordError.
Recording parse_recording(std::string_view text, const std::string& file_name);
Recording read_recording(const std::filesystem::path& file);

}  // namespace tg
