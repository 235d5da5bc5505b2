#pragma once
// The one reader of the game's JSON files (scenes, resources, clip lengths, advert settings):
// comments allowed, every error names the file. A number beyond a double's range (1e309) does not
// stop the read; it is kept as a marker that every type test refuses, so the code that reads the
// value reports it with its own object path and field (see out_of_range_number). A key given twice
// in one object is an error naming the file, the line of each and the object's path.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tg {

// A JSON file that cannot be read or parsed, named in the message.
class JsonFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `origin` names the text in errors ("FILE: not valid JSON: ..."). Throws only JsonFileError.
nlohmann::json parse_json_text(std::string_view text, const std::string& origin);
nlohmann::json read_json_file(const std::filesystem::path& file);
// The bytes of the file, for callers that parse later ("FILE: cannot read the file").
std::string read_file_text(const std::filesystem::path& file);

// The number as written, when `value` is one that no double holds.
std::optional<std::string> out_of_range_number(const nlohmann::json& value);
// What a value is, for "expected ..., got ..." ("number", "string", "1e309, beyond any number's range").
std::string json_kind(const nlohmann::json& value);

// The number as a float, or nullopt when it is not a number or lies beyond a float's range.
std::optional<float> json_float(const nlohmann::json& value);

}  // namespace tg
