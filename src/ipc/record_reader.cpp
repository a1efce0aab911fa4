// Record members read with the same reasons as the dispatcher's own argument reader.
#include "ipc/record_reader.h"

namespace varelix {

std::expected<RecordReader, ArgError> RecordReader::open(Args const& args, std::string_view key,
                                                         nlohmann::json const& value, std::string_view record_name) {
    if (!value.is_object())
        return std::unexpected(args.invalid_type(key, value, "struct " + std::string(record_name)));
    return RecordReader(args, key, value);
}

nlohmann::json const* RecordReader::member(std::string_view name) const {
    auto it = m_value->find(name);
    return it == m_value->end() ? nullptr : &*it;
}

std::expected<std::string, ArgError> RecordReader::text(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return std::unexpected(m_args->invalid(m_key, "missing field `" + std::string(name) + "`"));
    if (!found->is_string())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a string"));
    return found->get<std::string>();
}

std::expected<std::optional<std::string>, ArgError> RecordReader::optional_text(std::string_view name) const {
    auto const* found = member(name);
    if (!found || found->is_null())
        return std::optional<std::string>{};
    if (!found->is_string())
        return std::unexpected(m_args->invalid_type(m_key, *found, "a string"));
    return found->get<std::string>();
}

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

std::expected<Change<int64_t>, ArgError> RecordReader::int64_change(std::string_view name) const {
    auto const* found = member(name);
    if (!found)
        return Change<int64_t>{};
    if (found->is_null())
        return Change<int64_t>::clear();
    if (found->is_number_integer() && !found->is_number_unsigned())
        return Change<int64_t>::set(found->get<int64_t>());
    if (found->is_number_unsigned()) {
        auto number = found->get<uint64_t>();
        if (number <= static_cast<uint64_t>(INT64_MAX))
            return Change<int64_t>::set(static_cast<int64_t>(number));
        return std::unexpected(
            m_args->invalid(m_key, "invalid value: " + describe_json_value(*found) + ", expected i64"));
    }
    return std::unexpected(m_args->invalid_type(m_key, *found, "i64"));
}

} // namespace varelix
