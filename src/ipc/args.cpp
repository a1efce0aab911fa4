// The argument reader: presence rules first (required, optional, bytes payload), then one
// conversion per type, each failing with the reader's own reason.
#include "ipc/args.h"

#include "ipc/shell_texts.h"

#include <limits>

namespace varelix {

namespace {

using Json = nlohmann::json;

// The wrong-kind reason: the JSON type itself does not fit. The number 5 where text is wanted
// gives "invalid type: integer `5`, expected a string".
std::string invalid_type_reason(Json const& found, std::string_view expected) {
    return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

// The counterpart for a value of the right kind but out of range: -1 read as a u32 gives "invalid
// value: integer `-1`, expected u32".
std::string invalid_value_reason(Json const& found, std::string_view expected) {
    return "invalid value: " + describe_json_value(found) + ", expected " + std::string(expected);
}

// Reasons, or the converted value, for each type; the key and command are added by Args.
std::expected<std::string, std::string> to_text(Json const& value) {
    if (!value.is_string())
        return std::unexpected(invalid_type_reason(value, "a string"));
    return value.get<std::string>();
}

// No coercion takes place: 0, 1 and the string "true" are refused as wrong types.
std::expected<bool, std::string> to_boolean(Json const& value) {
    if (!value.is_boolean())
        return std::unexpected(invalid_type_reason(value, "a boolean"));
    return value.get<bool>();
}

// Integers are read by sign and range, never through a floating-point value.
template <typename Int>
std::expected<Int, std::string> to_integer(Json const& value, std::string_view expected) {
    // This test has to come first, because the library's is_number_integer() is also true for
    // unsigned numbers. Swapped, a value above the int64 range would be read as int64 and wrap to
    // a negative number.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        // Comparing in 64 unsigned bits keeps the limit exact before the narrowing cast: for a
        // u32, 4294967295 passes and 4294967296 is refused.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return std::unexpected(invalid_value_reason(value, expected));
        return static_cast<Int>(number);
    }
    // The parser stores negative integers here, but a payload built in the program from a signed
    // integer may hold a positive one too, so both ends of the range matter below.
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        // The signed branch casts without a range check. That holds for int64, the one signed type
        // instantiated here; a narrower signed type would need its own bounds.
        if constexpr (std::numeric_limits<Int>::is_signed) {
            return static_cast<Int>(number);
        } else {
            // The sign is tested first, so the cast to unsigned is reached with non-negative
            // numbers; otherwise -1 would become 18446744073709551615.
            if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<Int>::max())
                return std::unexpected(invalid_value_reason(value, expected));
            return static_cast<Int>(number);
        }
    }
    // Floating-point numbers end here even when they are whole: 5.0 is an invalid type, not 5.
    return std::unexpected(invalid_type_reason(value, expected));
}

// All or nothing: the first item that is not a string fails the whole list. The reason describes
// that item but not its position, and an empty array gives an empty list.
std::expected<std::vector<std::string>, std::string> to_text_list(Json const& value) {
    if (!value.is_array())
        return std::unexpected(invalid_type_reason(value, "a sequence"));
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (auto const& item : value) {
        auto text = to_text(item);
        if (!text)
            return std::unexpected(text.error());
        texts.push_back(std::move(*text));
    }
    return texts;
}

} // namespace

std::string describe_json_value(Json const& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
        // The dump supplies the quotes and escapes. With the replace handler, invalid UTF-8
        // becomes replacement characters; the default handler would throw while an error is being
        // worded.
        return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "discarded value";
    }
    std::unreachable();
}

namespace {

// True when `value` holds more than `limit` arrays and objects nested inside one another.
bool nests_deeper_than(Json const& value, std::size_t limit) {
    // A container still to be visited, with its own nesting level; the outermost one counts as 1,
    // so [[1]] reaches depth 2.
    struct Level {
        Json const* container;
        std::size_t depth;
    };
    std::vector<Level> pending;
    if (value.is_structured())
        pending.push_back({&value, 1});
    while (!pending.empty()) {
        // Copied out before the pop, since the pushes below may reallocate the vector.
        auto [container, depth] = pending.back();
        pending.pop_back();
        // A depth equal to the limit is accepted: with 128, the refusal comes at the container on
        // level 129.
        if (depth > limit)
            return true;
        for (auto const& item : *container)
            if (item.is_structured())
                pending.push_back({&item, depth + 1});
    }
    return false;
}

} // namespace

std::optional<ArgError> too_deep_argument(std::string_view command, Json const& payload) {
    if (!payload.is_object())
        return std::nullopt;
    // The payload object itself is not counted; each argument starts again at depth 1. Members
    // come in the library's sorted key order, so with several offenders the error names the first
    // by key, not the first sent.
    for (auto const& [key, value] : payload.items())
        if (nests_deeper_than(value, MAX_ARGUMENT_DEPTH))
            return ArgError{ipc::invalid_args_text(
                key, command, "nesting deeper than " + std::to_string(MAX_ARGUMENT_DEPTH) + " levels")};
    return std::nullopt;
}

// For {"record":{"name":"A","name":"B"}} the error is worded for the argument `record` with the
// field `name`; when a top-level key is itself repeated, both names are the same.
ArgError repeated_member_error(std::string_view command, RepeatedMember const& repeated) {
    return ArgError{ipc::invalid_args_text(repeated.argument, command, "duplicate field `" + repeated.member + "`")};
}

ArgError Args::invalid(std::string_view key, std::string_view reason) const {
    return ArgError{ipc::invalid_args_text(key, m_command, reason)};
}

ArgError Args::invalid_type(std::string_view key, Json const& found, std::string_view expected) const {
    return invalid(key, invalid_type_reason(found, expected));
}

std::expected<Json const*, ArgError> Args::required(std::string_view key) const {
    // Tested ahead of the object case, otherwise a bytes payload would be reported as a plain
    // missing key.
    if (m_payload.is_binary())
        return std::unexpected(invalid(key, ipc::bytes_payload_reason(m_command, key)));
    if (m_payload.is_object()) {
        // A key that is present with null counts as found, so the typed readers answer "invalid
        // type: null, expected ..." instead of a missing key. The returned pointer refers into the
        // payload.
        auto found = m_payload.find(key);
        if (found != m_payload.end())
            return &*found;
    }
    return std::unexpected(invalid(key, ipc::missing_key_reason(m_command, key)));
}

std::expected<Json const*, ArgError> Args::optional(std::string_view key) const {
    if (m_payload.is_binary())
        return std::unexpected(invalid(key, ipc::bytes_payload_reason(m_command, key)));
    // A null pointer here is a success meaning "absent", distinct from the error returned above.
    if (!m_payload.is_object())
        return nullptr;
    auto found = m_payload.find(key);
    if (found == m_payload.end() || found->is_null())
        return nullptr;
    return &*found;
}

namespace {

// One shape for every typed read: presence from `slot`, then the conversion.
template <typename T, typename Convert>
std::expected<T, ArgError> read_required(Args const& args, std::expected<Json const*, ArgError> slot,
                                         std::string_view key, Convert convert) {
    if (!slot)
        return std::unexpected(slot.error());
    // One dereference opens the expected, the other follows the pointer, which required() leaves
    // non-null on success.
    auto converted = convert(**slot);
    if (!converted)
        return std::unexpected(args.invalid(key, converted.error()));
    return std::move(*converted);
}

template <typename T, typename Convert>
std::expected<std::optional<T>, ArgError> read_optional(Args const& args, std::expected<Json const*, ArgError> slot,
                                                        std::string_view key, Convert convert) {
    if (!slot)
        return std::unexpected(slot.error());
    // Absence must be settled before converting, as the conversion dereferences the pointer.
    if (*slot == nullptr)
        return std::optional<T>{};
    auto converted = convert(**slot);
    if (!converted)
        return std::unexpected(args.invalid(key, converted.error()));
    return std::optional<T>(std::move(*converted));
}

auto const as_int64 = [](Json const& v) { return to_integer<std::int64_t>(v, "i64"); };
auto const as_uint32 = [](Json const& v) { return to_integer<std::uint32_t>(v, "u32"); };
auto const as_uint64 = [](Json const& v) { return to_integer<std::uint64_t>(v, "u64"); };
// The return type is spelled out so that the copy has the same expected form as the other
// conversions; this one has no failure case.
auto const as_value = [](Json const& v) -> std::expected<Json, std::string> { return v; };

} // namespace

std::expected<std::string, ArgError> Args::text(std::string_view key) const {
    return read_required<std::string>(*this, required(key), key, to_text);
}
std::expected<bool, ArgError> Args::boolean(std::string_view key) const {
    return read_required<bool>(*this, required(key), key, to_boolean);
}
std::expected<std::int64_t, ArgError> Args::int64(std::string_view key) const {
    return read_required<std::int64_t>(*this, required(key), key, as_int64);
}
std::expected<std::uint32_t, ArgError> Args::uint32(std::string_view key) const {
    return read_required<std::uint32_t>(*this, required(key), key, as_uint32);
}
std::expected<std::uint64_t, ArgError> Args::uint64(std::string_view key) const {
    return read_required<std::uint64_t>(*this, required(key), key, as_uint64);
}
std::expected<std::vector<std::string>, ArgError> Args::text_list(std::string_view key) const {
    return read_required<std::vector<std::string>>(*this, required(key), key, to_text_list);
}
std::expected<Json, ArgError> Args::value(std::string_view key) const {
    return read_required<Json>(*this, required(key), key, as_value);
}

std::expected<std::optional<std::string>, ArgError> Args::optional_text(std::string_view key) const {
    return read_optional<std::string>(*this, optional(key), key, to_text);
}
std::expected<std::optional<bool>, ArgError> Args::optional_boolean(std::string_view key) const {
    return read_optional<bool>(*this, optional(key), key, to_boolean);
}
std::expected<std::optional<std::int64_t>, ArgError> Args::optional_int64(std::string_view key) const {
    return read_optional<std::int64_t>(*this, optional(key), key, as_int64);
}
std::expected<std::optional<std::uint32_t>, ArgError> Args::optional_uint32(std::string_view key) const {
    return read_optional<std::uint32_t>(*this, optional(key), key, as_uint32);
}
std::expected<std::optional<std::uint64_t>, ArgError> Args::optional_uint64(std::string_view key) const {
    return read_optional<std::uint64_t>(*this, optional(key), key, as_uint64);
}
std::expected<std::optional<std::vector<std::string>>, ArgError>
Args::optional_text_list(std::string_view key) const {
    return read_optional<std::vector<std::string>>(*this, optional(key), key, to_text_list);
}
// Unlike value(), a null sent under the key comes back as nullopt, so the caller cannot tell it
// from an absent key.
std::expected<std::optional<Json>, ArgError> Args::optional_value(std::string_view key) const {
    return read_optional<Json>(*this, optional(key), key, as_value);
}

} // namespace varelix
