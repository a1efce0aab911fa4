// Record members read with the same reasons as the dispatcher's own argument reader.
#include "tabrio/record_reader.h"

namespace varelix::tabrio {

namespace {

// Reads typed members out of one JSON object received as an argument. RecordReader::open refuses
// anything but an object; the readers then look a member up, check its JSON type and convert it,
// or return an error that Args builds for the argument's key with the member's fault as the
// reason. The readers differ mainly in what they make of an absent member and of an explicit null.
std::string missing(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

std::string wrong_type(nlohmann::json const& found, std::string_view expected) {
    return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

} // namespace

std::expected<int64_t, std::string> json_to_int64(nlohmann::json const& value) {
    // This test comes first because is_number_integer is also true for unsigned numbers, and
    // reading a large one as int64_t would wrap: 9223372036854775808 is one past INT64_MAX and is
    // refused here.
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(INT64_MAX))
            return std::unexpected("invalid value: " + describe_json_value(value) + ", expected i64");
        return static_cast<int64_t>(number);
    }
    // A signed integer fits as it is. A number held as floating point, even 3.0, is not an integer
    // to this test and ends in the type error.
    if (value.is_number_integer())
        return value.get<int64_t>();
    return std::unexpected(wrong_type(value, "i64"));
}

std::expected<RecordReader, ArgError> RecordReader::open(Args const& args, std::string_view key,
                                                         nlohmann::json const& value, std::string_view record_name) {
    if (!value.is_object())
        return std::unexpected(args.invalid_type(key, value, "struct " + std::string(record_name)));
    return RecordReader(args, key, value);
}

nlohmann::json const* RecordReader::member(std::string_view name) const {
    auto it = m_value->find(name);
    // A null pointer means the member is absent; a member that is present but null gives a pointer
    // to a JSON null, and the callers depend on that difference.
    return it == m_value->end() ? nullptr : &*it;
}

std::expected<std::string, ArgError> RecordReader::text(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return std::unexpected(m_args->invalid(m_key, missing(name)));
    if (!found->is_string())
        return std::unexpected(m_args->invalid(m_key, wrong_type(*found, "a string")));
    return found->get<std::string>();
}

std::expected<int64_t, ArgError> RecordReader::int64(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return std::unexpected(m_args->invalid(m_key, missing(name)));
    auto number = json_to_int64(*found);
    if (!number)
        return std::unexpected(m_args->invalid(m_key, number.error()));
    return *number;
}

std::expected<std::optional<std::string>, ArgError> RecordReader::optional_text(std::string_view name) const {
    auto const* found = member(name);
    // Absent and null mean the same here, unlike in text_change, which tells them apart.
    if (!found || found->is_null())
        return std::optional<std::string>{};
    if (!found->is_string())
        return std::unexpected(m_args->invalid(m_key, wrong_type(*found, "a string")));
    return found->get<std::string>();
}

std::expected<std::optional<int64_t>, ArgError> RecordReader::optional_int64(std::string_view name) const {
    auto const* found = member(name);
    if (!found || found->is_null())
        return std::optional<int64_t>{};
    auto number = json_to_int64(*found);
    if (!number)
        return std::unexpected(m_args->invalid(m_key, number.error()));
    return *number;
}

std::expected<std::string, ArgError> RecordReader::text_or(std::string_view name, std::string fallback) const {
    // Only an absent member takes the fallback; an explicit null goes on to text and fails there
    // as a wrong type.
    if (!member(name))
        return fallback;
    return text(name);
}

std::expected<Change<std::string>, ArgError> RecordReader::text_change(std::string_view name) const {
    auto const* found = member(name);
    // Three outcomes for an update: an absent member gives a default Change, null gives Clear, and
    // a string, even an empty one, gives Set.
    if (!found)
        return Change<std::string>{};
    if (found->is_null())
        return Change<std::string>{Change<std::string>::Action::Clear, {}};
    if (!found->is_string())
        return std::unexpected(m_args->invalid(m_key, wrong_type(*found, "a string")));
    return Change<std::string>{Change<std::string>::Action::Set, found->get<std::string>()};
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
        // The separator is put before each option, " or " before the last: three choices read `a`,
        // `b` or `c`, and two read `a` or `b`.
        expected += (index == 0 ? "" : index + 1 == choices.size() ? " or " : ", ");
        expected += "`" + std::string(option) + "`";
        ++index;
    }
    return std::unexpected(m_args->invalid(m_key, "unknown variant `" + *chosen + "`, expected " + expected));
}

std::expected<std::vector<nlohmann::json const*>, ArgError> RecordReader::optional_list(std::string_view name) const {
    std::vector<nlohmann::json const*> elements;
    auto const* found = member(name);
    // An absent list counts as empty, but an explicit null is refused as not being a sequence.
    if (!found)
        return elements;
    if (!found->is_array())
        return std::unexpected(m_args->invalid(m_key, wrong_type(*found, "a sequence")));
    elements.reserve(found->size());
    // The elements are not copied: the pointers lead into the record's JSON and hold only while
    // that JSON lives unchanged.
    for (auto const& element : *found)
        elements.push_back(&element);
    return elements;
}

} // namespace varelix::tabrio
