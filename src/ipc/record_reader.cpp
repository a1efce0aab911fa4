// Record members read with the same reasons as the dispatcher's own argument reader.
#include "ipc/record_reader.h"

namespace varelix {

// Turns the members of one JSON object into C++ values, or into invalid-args errors filed under
// the record's key. open() accepts only an object; the reader it returns holds pointers to the
// arguments and the object and a view of the key, so these must outlive it. The reading methods
// find their member through member() and then decide for themselves what absent, null and a wrong
// type mean.
std::expected<RecordReader, ArgError> RecordReader::open(Args const& args, std::string_view key,
                                                         nlohmann::json const& value, std::string_view record_name) {
    if (!value.is_object())
        return std::unexpected(args.invalid_type(key, value, "struct " + std::string(record_name)));
    return RecordReader(args, key, value);
}

// A null pointer means the member is absent; a member holding JSON null gives a valid pointer to a
// null value. Callers rely on that difference.
nlohmann::json const* RecordReader::member(std::string_view name) const {
    auto it = m_value->find(name);
    return it == m_value->end() ? nullptr : &*it;
}

std::expected<std::string, ArgError> RecordReader::text(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return std::unexpected(m_args->invalid(m_key, "missing field `" + std::string(name) + "`"));
    // JSON null ends here as a wrong type, not as a missing field.
    if (!found->is_string())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a string"));
    return found->get<std::string>();
}

// Moves the string out when the arguments give write access to it, and copies it otherwise. After
// a move the member is still present and still a string, but its content is unspecified, so each
// member should be read only once this way.
std::string RecordReader::taken(nlohmann::json const& found) const {
    if (auto* writable = m_args->writable(found))
        return std::move(writable->get_ref<std::string&>());
    return found.get<std::string>();
}

// Only a string is taken; absent and wrongly typed members go through text(), so both methods fail
// with the same words.
std::expected<std::string, ArgError> RecordReader::text_taken(std::string_view name) const {
    auto const* found = member(name);
    if (found && found->is_string())
        return taken(*found);
    return text(name);
}

// Absent, null and wrong types are left to optional_text(), which touches no string content.
std::expected<std::optional<std::string>, ArgError> RecordReader::optional_text_taken(std::string_view name) const {
    auto const* found = member(name);
    if (found && found->is_string())
        return std::optional<std::string>(taken(*found));
    return optional_text(name);
}

std::expected<std::optional<std::string>, ArgError> RecordReader::optional_text(std::string_view name) const {
    auto const* found = member(name);
    if (!found || found->is_null())
        return std::optional<std::string>{};
    if (!found->is_string())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a string"));
    return found->get<std::string>();
}

// An empty string is a Set with empty text, not a Clear; only JSON null clears.
std::expected<Change<std::string>, ArgError> RecordReader::text_change(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return Change<std::string>{};
    if (found->is_null())
        return Change<std::string>::clear();
    if (!found->is_string())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a string"));
    return Change<std::string>::set(found->get<std::string>());
}

std::expected<int64_t, ArgError> RecordReader::to_int64(nlohmann::json const& found) const {
    // This test must come first: is_number_integer() is also true for unsigned numbers, and
    // reading a large one as int64_t would wrap to a negative. 9223372036854775807 passes,
    // 9223372036854775808 is refused as out of range.
    if (found.is_number_unsigned()) {
        auto number = found.get<uint64_t>();
        if (number <= static_cast<uint64_t>(INT64_MAX))
            return static_cast<int64_t>(number);
        return std::unexpected(
            m_args->invalid(m_key, "invalid value: " + describe_json_value(found) + ", expected i64"));
    }
    if (found.is_number_integer())
        return found.get<int64_t>();
    // Floats end here even when whole, so 5.0 is refused, as are strings and null.
    return std::unexpected(m_args->invalid_type(m_key, found, "i64"));
}

std::expected<Change<int64_t>, ArgError> RecordReader::int64_change(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return Change<int64_t>{};
    if (found->is_null())
        return Change<int64_t>::clear();
    auto number = to_int64(*found);
    if (!number)
        return std::unexpected(number.error());
    return Change<int64_t>::set(*number);
}

std::expected<int64_t, ArgError> RecordReader::int64(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return std::unexpected(m_args->invalid(m_key, "missing field `" + std::string(name) + "`"));
    return to_int64(*found);
}

std::expected<std::optional<int64_t>, ArgError> RecordReader::optional_int64(std::string_view name) const {
    auto const* found = member(name);
    if (!found || found->is_null())
        return std::optional<int64_t>{};
    auto number = to_int64(*found);
    if (!number)
        return std::unexpected(number.error());
    return std::optional<int64_t>(*number);
}

// Only absence selects the fallback; null counts as present and fails in text().
std::expected<std::string, ArgError> RecordReader::text_or(std::string_view name, std::string fallback) const {
    if (!member(name))
        return fallback;
    return text(name);
}

std::expected<std::string, ArgError> RecordReader::choice(std::string_view name,
                                                          std::initializer_list<std::string_view> choices) const {
    auto chosen = text(name);
    if (!chosen)
        return chosen;
    std::string expected;
    size_t index = 0;
    for (auto option : choices) {
        if (*chosen == option)
            return chosen;
        // The list of options grows while the search runs and is used only if nothing matches. For
        // three choices a, b and c the separators are nothing, a comma and " or ", giving "`a`,
        // `b` or `c`".
        expected += index == 0 ? "" : index + 1 == choices.size() ? " or " : ", ";
        expected += "`" + std::string(option) + "`";
        ++index;
    }
    return std::unexpected(m_args->invalid(m_key, "unknown variant `" + *chosen + "`, expected " + expected));
}

// The pointers lead into the payload's own array, so they hold only while that array is alive and
// unchanged. Element types are left for the caller to check, and null fails as a wrong type.
std::expected<std::vector<nlohmann::json const*>, ArgError> RecordReader::optional_list(std::string_view name) const {
    std::vector<nlohmann::json const*> elements;
    auto const* found = member(name);
    if (!found)
        return elements;
    if (!found->is_array())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a sequence"));
    elements.reserve(found->size());
    for (auto const& element : *found)
        elements.push_back(&element);
    return elements;
}

std::expected<bool, ArgError> RecordReader::boolean_or(std::string_view name, bool fallback) const {
    auto const* found = member(name);
    if (!found)
        return fallback;
    // There is no conversion: 0, 1 and "true" are all refused.
    if (!found->is_boolean())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a boolean"));
    return found->get<bool>();
}

// The fallback is returned without being compared with the choices.
std::expected<std::string, ArgError> RecordReader::choice_or(std::string_view name, std::string fallback,
                                                             std::initializer_list<std::string_view> choices) const {
    if (!member(name))
        return fallback;
    return choice(name, choices);
}

std::expected<std::optional<bool>, ArgError> RecordReader::optional_boolean(std::string_view name) const {
    auto const* found = member(name);
    if (!found || found->is_null())
        return std::optional<bool>{};
    if (!found->is_boolean())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a boolean"));
    return std::optional<bool>(found->get<bool>());
}

} // namespace varelix
