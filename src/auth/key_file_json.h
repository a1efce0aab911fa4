// The JSON dialect of the two key files. Reading is lenient in the ways old files need
// (keys in any order, unknown keys ignored, a record may be an array of its values) and
// strict where it protects the keys (a declared key twice is an error, integers are
// unsigned 32-bit, nothing but white space after the value). Writing is one pretty form:
// two-space indentation, declared order, no final newline.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

using KeyFileJson = nlohmann::ordered_json;

// Parses a whole file; the reader's description of the fault on failure.
[[nodiscard]] std::expected<KeyFileJson, std::string> parse_key_file_json(std::string_view text);

// One record, given as an object or as an array of its values in declared order.
// Errors are descriptions for the caller's own error variant.
class KeyRecordReader {
public:
    // `fields` in declared order; `optional_field` (or empty) may be absent from an object.
    KeyRecordReader(KeyFileJson const& value, std::string_view record, std::initializer_list<std::string_view> fields,
                    std::string_view optional_field = {});

    [[nodiscard]] std::expected<void, std::string> check() const;
    // nullptr when an optional field is absent.
    [[nodiscard]] std::expected<KeyFileJson const*, std::string> field(std::string_view name) const;
    [[nodiscard]] std::expected<uint32_t, std::string> u32(std::string_view name) const;
    [[nodiscard]] std::expected<std::string, std::string> text(std::string_view name) const;

private:
    KeyFileJson const& m_value;
    std::string_view m_record;
    std::vector<std::string_view> m_fields;
    std::string_view m_optional;
};

// Pretty form of the key files; a description when the value cannot be serialised
// (a string that is not UTF-8).
[[nodiscard]] std::expected<std::string, std::string> pretty_key_file_json(KeyFileJson const& value);

} // namespace varelix
