// Argument readers with the dispatcher's reasons ("missing field `title`", "invalid type:
// …, expected …", "unknown variant `…`, expected one of …"), and reply writers.
#include "kalora/wire.h"

#include "core/json_util.h"

#include <cstdint>

namespace varelix::kalora {

namespace {

using Json = nlohmann::json;

// Members of one record argument.
class Members {
public:
    Members(Args const& args, std::string_view key, Json const& value) : m_args(args), m_key(key), m_value(value) {}

    [[nodiscard]] Json const* find(std::string_view name) const {
        auto it = m_value.find(name);
        return it == m_value.end() ? nullptr : &*it;
    }
    [[nodiscard]] ArgError missing(std::string_view name) const {
        return m_args.invalid(m_key, "missing field `" + std::string(name) + "`");
    }
    [[nodiscard]] ArgError wrong(Json const& found, std::string_view expected) const {
        return m_args.invalid_type(m_key, found, expected);
    }

    std::expected<int64_t, ArgError> int64(Json const& found) const {
        if (found.is_number_unsigned()) {
            if (found.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                return std::unexpected(
                    m_args.invalid(m_key, "invalid value: " + describe_json_value(found) + ", expected i64"));
            return static_cast<int64_t>(found.get<uint64_t>());
        }
        if (found.is_number_integer())
            return found.get<int64_t>();
        return std::unexpected(wrong(found, "i64"));
    }
    std::expected<int64_t, ArgError> required_int64(std::string_view name) const {
        auto const* found = find(name);
        if (!found)
            return std::unexpected(missing(name));
        return int64(*found);
    }
    std::expected<std::optional<int64_t>, ArgError> optional_int64(std::string_view name) const {
        auto const* found = find(name);
        if (!found || found->is_null())
            return std::optional<int64_t>{};
        auto value = int64(*found);
        if (!value)
            return std::unexpected(value.error());
        return std::optional<int64_t>(*value);
    }
    std::expected<std::string, ArgError> required_text(std::string_view name) const {
        auto const* found = find(name);
        if (!found)
            return std::unexpected(missing(name));
        if (!found->is_string())
            return std::unexpected(wrong(*found, "a string"));
        return found->get<std::string>();
    }
    std::expected<std::optional<std::string>, ArgError> optional_text(std::string_view name) const {
        auto const* found = find(name);
        if (!found || found->is_null())
            return std::optional<std::string>{};
        if (!found->is_string())
            return std::unexpected(wrong(*found, "a string"));
        return std::optional<std::string>(found->get<std::string>());
    }
    std::expected<bool, ArgError> optional_bool(std::string_view name) const {
        auto const* found = find(name);
        if (!found || found->is_null())
            return false;
        if (!found->is_boolean())
            return std::unexpected(wrong(*found, "a boolean"));
        return found->get<bool>();
    }

private:
    Args const& m_args;
    std::string_view m_key;
    Json const& m_value;
};

template <typename T>
std::optional<ArgError> assign(std::expected<T, ArgError> result, T& out) {
    if (!result)
        return result.error();
    out = std::move(*result);
    return std::nullopt;
}

std::expected<EventRange, ArgError> range_from(Args const& args, std::string_view key, Json const& value) {
    Members members(args, key, value);
    EventRange range;
    if (value.is_array()) {
        if (value.size() != 2)
            return std::unexpected(args.invalid(key, "invalid length " + std::to_string(value.size()) +
                                                         ", expected struct EventRange with 2 elements"));
        for (auto [index, out] : {std::pair{0, &range.from}, std::pair{1, &range.to}})
            if (auto failure = assign(members.int64(value[static_cast<size_t>(index)]), *out))
                return std::unexpected(*failure);
        return range;
    }
    if (!value.is_object())
        return std::unexpected(args.invalid_type(key, value, "struct EventRange"));
    if (auto failure = assign(members.required_int64("from"), range.from))
        return std::unexpected(*failure);
    if (auto failure = assign(members.required_int64("to"), range.to))
        return std::unexpected(*failure);
    return range;
}

template <typename T>
nlohmann::ordered_json array_of(std::vector<T> const& items, nlohmann::ordered_json (*write)(T const&)) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : items)
        out.push_back(write(item));
    return out;
}


nlohmann::ordered_json conflict_json(ImportConflict const& c) {
    nlohmann::ordered_json out;
    out["uid"] = c.uid;
    out["existing_title"] = c.existing_title;
    out["incoming_title"] = c.incoming_title;
    return out;
}

nlohmann::ordered_json error_entry_json(ImportErrorEntry const& e) {
    nlohmann::ordered_json out;
    out["uid"] = or_null(e.uid);
    out["summary"] = or_null(e.summary);
    out["message"] = e.message;
    return out;
}



} // namespace

std::expected<EventInput, ArgError> read_event_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_object())
        return std::unexpected(args.invalid_type(key, *value, "struct EventInput"));
    Members m(args, key, *value);
    EventInput in;
    for (auto failure : {assign(m.required_text("title"), in.title),
                         assign(m.optional_text("description"), in.description),
                         assign(m.optional_text("location"), in.location),
                         assign(m.required_int64("starts_at"), in.starts_at),
                         assign(m.required_int64("ends_at"), in.ends_at), assign(m.optional_bool("all_day"), in.all_day),
                         assign(m.optional_int64("color_id"), in.color_id),
                         assign(m.optional_text("color_hex"), in.color_hex),
                         assign(m.optional_text("recurrence_rule"), in.recurrence_rule),
                         assign(m.optional_text("recurrence_exceptions"), in.recurrence_exceptions),
                         assign(m.optional_int64("reminder_minutes"), in.reminder_minutes),
                         assign(m.optional_text("metadata"), in.metadata)})
        if (failure)
            return std::unexpected(*failure);
    return in;
}

std::expected<EventRange, ArgError> read_event_range(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    return range_from(args, key, *value);
}

std::expected<std::optional<EventRange>, ArgError> read_optional_event_range(Args const& args, std::string_view key) {
    auto value = args.optional_value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!*value || (*value)->is_null())
        return std::optional<EventRange>{};
    auto range = range_from(args, key, **value);
    if (!range)
        return std::unexpected(range.error());
    return std::optional<EventRange>(*range);
}

std::expected<EditScope, ArgError> read_edit_scope(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_string())
        return std::unexpected(args.invalid_type(key, *value, "enum EditScope"));
    auto text = value->get<std::string>();
    if (text == "this_only")
        return EditScope::ThisOnly;
    if (text == "this_and_future")
        return EditScope::ThisAndFuture;
    if (text == "all")
        return EditScope::All;
    return std::unexpected(
        args.invalid(key, "unknown variant `" + text + "`, expected one of `this_only`, `this_and_future`, `all`"));
}


nlohmann::ordered_json import_report_json(IcalImportReport const& report) {
    nlohmann::ordered_json out;
    out["count_imported"] = report.count_imported;
    out["count_conflicts"] = static_cast<uint64_t>(report.conflicts.size());
    out["count_errors"] = static_cast<uint64_t>(report.errors.size());
    out["conflicts"] = array_of(report.conflicts, &conflict_json);
    out["errors"] = array_of(report.errors, &error_entry_json);
    return out;
}

nlohmann::ordered_json export_report_json(IcalExportReport const& report) {
    nlohmann::ordered_json out;
    out["count_exported"] = report.count_exported;
    out["file_size_bytes"] = report.file_size_bytes;
    out["file_path"] = report.file_path;
    return out;
}



nlohmann::ordered_json occurrence_json(EventOccurrence const& o) {
    nlohmann::ordered_json out;
    out["event"] = event_json(o.event);
    out["occurrence_starts_at"] = o.occurrence_starts_at;
    out["occurrence_ends_at"] = o.occurrence_ends_at;
    out["is_recurring"] = o.is_recurring;
    out["occurrence_id"] = o.occurrence_id;
    return out;
}

nlohmann::ordered_json search_hit_json(EventSearchHit const& hit) {
    nlohmann::ordered_json out;
    out["event"] = event_json(hit.event);
    out["rank"] = hit.rank;
    return out;
}

nlohmann::ordered_json event_color_json(EventColor const& c) {
    nlohmann::ordered_json out;
    out["id"] = c.id;
    out["name"] = c.name;
    out["hex_clair"] = c.hex_clair;
    out["hex_sombre"] = c.hex_sombre;
    out["hex_nuit"] = c.hex_nuit;
    return out;
}

nlohmann::ordered_json event_json(Event const& e) {
    nlohmann::ordered_json out;
    out["id"] = e.id;
    out["title"] = e.title;
    out["description"] = or_null(e.description);
    out["location"] = or_null(e.location);
    out["starts_at"] = e.starts_at;
    out["ends_at"] = e.ends_at;
    out["all_day"] = e.all_day;
    out["color_id"] = or_null(e.color_id);
    out["color_hex"] = or_null(e.color_hex);
    out["recurrence_rule"] = or_null(e.recurrence_rule);
    out["recurrence_exceptions"] = or_null(e.recurrence_exceptions);
    out["reminder_minutes"] = or_null(e.reminder_minutes);
    out["metadata"] = or_null(e.metadata);
    out["linkado_action_id"] = or_null(e.linkado_action_id);
    out["created_at"] = e.created_at;
    out["updated_at"] = e.updated_at;
    return out;
}

} // namespace varelix::kalora
