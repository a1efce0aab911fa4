// Reading a command's JSON arguments by their camelCase keys. Every failure carries the
// calling convention's exact text ("invalid args `key` for command `name`: reason"), which
// the command answers as a JSON string before its body runs.
#pragma once

#include "ipc/call_body.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

// A text the shell answers with as a JSON string: an argument or a state that could not be
// obtained.
struct ArgError {
    std::string text;

    [[nodiscard]] nlohmann::ordered_json to_json() const { return text; }
    bool operator==(ArgError const&) const = default;
};

// The payload of one call. A raw byte payload arrives as a JSON binary value. The payload
// must outlive the reader (the task that runs the command owns both).
class Args {
public:
    Args(std::string_view command, nlohmann::json const& payload) : m_command(command), m_payload(payload) {}
    // A payload the call hands over: nothing reads it once the command's own part is done,
    // so a reader may move a large text out of it instead of copying it (RecordReader's
    // *_taken readers).
    struct HandedOver {};
    Args(std::string_view command, nlohmann::json& payload, HandedOver)
        : m_command(command), m_payload(payload), m_handed_over(&payload) {}

    // Required keys: absent, or a payload that is not an object, is "missing required key".
    [[nodiscard]] std::expected<std::string, ArgError> text(std::string_view key) const;
    [[nodiscard]] std::expected<bool, ArgError> boolean(std::string_view key) const;
    [[nodiscard]] std::expected<std::int64_t, ArgError> int64(std::string_view key) const;
    [[nodiscard]] std::expected<std::uint32_t, ArgError> uint32(std::string_view key) const;
    [[nodiscard]] std::expected<std::uint64_t, ArgError> uint64(std::string_view key) const;
    [[nodiscard]] std::expected<std::vector<std::string>, ArgError> text_list(std::string_view key) const;
    // The value as sent (a record or a choice the owning module reads; null included).
    [[nodiscard]] std::expected<nlohmann::json, ArgError> value(std::string_view key) const;
    // The same value read where it lies, for a record whose members are copied out at once
    // (a document of many megabytes is then copied once, not twice); it lives as long as
    // the call's payload.
    [[nodiscard]] std::expected<nlohmann::json const*, ArgError> value_in_place(std::string_view key) const {
        return required(key);
    }

    // Optional keys: absent, JSON null, or a payload that is not an object give nullopt.
    [[nodiscard]] std::expected<std::optional<std::string>, ArgError> optional_text(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<bool>, ArgError> optional_boolean(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<std::int64_t>, ArgError> optional_int64(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<std::uint32_t>, ArgError> optional_uint32(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<std::uint64_t>, ArgError> optional_uint64(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<std::vector<std::string>>, ArgError>
    optional_text_list(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<nlohmann::json>, ArgError> optional_value(std::string_view key) const;

    // For modules that read a record or a choice out of value(): the invalid-args text with
    // their own reason, or with "invalid type: <what was sent>, expected <expected>".
    [[nodiscard]] ArgError invalid(std::string_view key, std::string_view reason) const;
    [[nodiscard]] ArgError invalid_type(std::string_view key, nlohmann::json const& found,
                                        std::string_view expected) const;

    [[nodiscard]] std::string_view command() const { return m_command; }
    // `value` (inside the payload) made writable when the payload was handed over, else null.
    [[nodiscard]] nlohmann::json* writable(nlohmann::json const& value) const {
        return m_handed_over ? const_cast<nlohmann::json*>(&value) : nullptr;
    }

private:
    // The value under a required key, or the missing-key / bytes-payload error.
    [[nodiscard]] std::expected<nlohmann::json const*, ArgError> required(std::string_view key) const;
    // nullptr when the key counts as absent.
    [[nodiscard]] std::expected<nlohmann::json const*, ArgError> optional(std::string_view key) const;

    std::string_view m_command;
    nlohmann::json const& m_payload;
    nlohmann::json* m_handed_over = nullptr;
};

// Received values may nest at most this many arrays and objects inside one another.
inline constexpr std::size_t MAX_ARGUMENT_DEPTH = 128;

// The invalid-args error of the first argument nested deeper than MAX_ARGUMENT_DEPTH, or
// nullopt. Copying, printing or walking such a value recursively would exhaust the stack,
// so a call that carries one is refused before any reader sees it. Measured without
// recursion, and stops at the first level past the limit.
[[nodiscard]] std::optional<ArgError> too_deep_argument(std::string_view command, nlohmann::json const& payload);

// The invalid-args error of a payload that repeats a member, for the argument that holds
// it, with the reader's reason "duplicate field `<name>`".
[[nodiscard]] ArgError repeated_member_error(std::string_view command, RepeatedMember const& repeated);

// How the reader names a JSON value in its "invalid type" reasons: null, boolean `true`,
// integer `5`, floating point `1.5`, string "x", sequence, map, byte array.
[[nodiscard]] std::string describe_json_value(nlohmann::json const& value);

} // namespace varelix
