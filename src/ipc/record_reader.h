// Reading a record argument (`input`, `patch`) out of its JSON object by the record's own
// snake_case member names, with the calling convention's reasons ("missing field `title`",
// "invalid type: integer `5`, expected a string"). Members the record does not know are
// ignored. A failure is the dispatcher's invalid-args error for the record's key.
#pragma once

#include "core/change.h"
#include "ipc/args.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

class RecordReader {
public:
    // Fails unless `value` is a JSON object ("invalid type: …, expected struct <name>").
    [[nodiscard]] static std::expected<RecordReader, ArgError> open(Args const& args, std::string_view key,
                                                                    nlohmann::json const& value,
                                                                    std::string_view record_name);

    [[nodiscard]] std::expected<std::string, ArgError> text(std::string_view member) const;
    // Absent and null both give nothing.
    [[nodiscard]] std::expected<std::optional<std::string>, ArgError> optional_text(std::string_view member) const;
    // The same two, moving the text out of a payload the call handed over (Args::HandedOver)
    // rather than copying it: for documents of megabytes, read once.
    [[nodiscard]] std::expected<std::string, ArgError> text_taken(std::string_view member) const;
    [[nodiscard]] std::expected<std::optional<std::string>, ArgError> optional_text_taken(
        std::string_view member) const;
    // A whole number within the signed 64-bit range (a float or a larger number is refused).
    [[nodiscard]] std::expected<int64_t, ArgError> int64(std::string_view member) const;
    // Absent: Leave; null: Clear; a value: Set.
    [[nodiscard]] std::expected<Change<std::string>, ArgError> text_change(std::string_view member) const;
    [[nodiscard]] std::expected<Change<int64_t>, ArgError> int64_change(std::string_view member) const;
    // Absent and null both give nothing.
    [[nodiscard]] std::expected<std::optional<int64_t>, ArgError> optional_int64(std::string_view member) const;
    // Absent gives the fallback; null is a value of the wrong type.
    [[nodiscard]] std::expected<std::string, ArgError> text_or(std::string_view member, std::string fallback) const;
    // Absent gives the fallback; null is a value of the wrong type.
    [[nodiscard]] std::expected<bool, ArgError> boolean_or(std::string_view member, bool fallback) const;
    // One of `choices` ("unknown variant `x`, expected `a` or `b`").
    [[nodiscard]] std::expected<std::string, ArgError> choice(std::string_view member,
                                                              std::initializer_list<std::string_view> choices) const;
    // Absent gives the fallback; anything present must be one of `choices`.
    [[nodiscard]] std::expected<std::string, ArgError> choice_or(std::string_view member, std::string fallback,
                                                                 std::initializer_list<std::string_view> choices) const;
    // The elements of an array member; absent gives none, anything but an array fails.
    [[nodiscard]] std::expected<std::vector<nlohmann::json const*>, ArgError> optional_list(
        std::string_view member) const;
    // Absent and null both give nothing.
    [[nodiscard]] std::expected<std::optional<bool>, ArgError> optional_boolean(std::string_view member) const;

private:
    RecordReader(Args const& args, std::string_view key, nlohmann::json const& value)
        : m_args(&args), m_key(key), m_value(&value) {}
    [[nodiscard]] nlohmann::json const* member(std::string_view name) const;
    [[nodiscard]] std::string taken(nlohmann::json const& found) const;
    [[nodiscard]] std::expected<int64_t, ArgError> to_int64(nlohmann::json const& found) const;

    Args const* m_args;
    std::string_view m_key;
    nlohmann::json const* m_value;
};

} // namespace varelix
