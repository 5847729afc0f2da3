// Fields of the scenario and the drawing file: each reader names the field in its error
// (std::runtime_error "where: what"), so that a bad file says where it is bad.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace kel::host {

[[noreturn]] void bad(const std::string& where, const std::string& what);

// A whole file's text as JSON. Reading, copying and writing a JSON value go one call deeper per
// level of nesting, so a document nested deeper than any scenario or drawing needs is refused
// before it can exhaust the stack; so is text that is not JSON.
constexpr int kMaxJsonDepth = 64;
nlohmann::json parse_document(const std::string& text, const std::string& where);

int32_t int32_field(const nlohmann::json& value, const std::string& where);
std::string string_field(const nlohmann::json& value, const std::string& where);
// A number, or {"double_bits": "16 hex digits"} for one JSON cannot write.
double double_from_json(const nlohmann::json& value, const std::string& where);
nlohmann::json double_to_json(double value);
// N numbers.
template <std::size_t N>
std::array<double, N> doubles_field(const nlohmann::json& value, const std::string& where) {
    if (!value.is_array() || value.size() != N) bad(where, std::to_string(N) + " numbers are expected");
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = double_from_json(value[i], where);
    return out;
}
// An unknown field is an error: it is most often a misspelt one.
void check_keys(const nlohmann::json& obj, const std::string& where, std::initializer_list<const char*> known);

// Wide text in JSON: a string when it is valid UTF-16, else {"utf16": [units]}.
nlohmann::json wide_to_json(const std::u16string& text);
std::u16string wide_from_json(const nlohmann::json& value, const std::string& where);

}  // namespace kel::host
