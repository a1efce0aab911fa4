// Argument readers with the dispatcher's reasons ("missing field `title`", "invalid type:
// …, expected …", "unknown variant `…`, expected one of …"), and reply writers.
#include "kalora/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

#include <cstdint>

namespace varelix::kalora {

namespace {

using Json = nlohmann::json;

// Turns a read into "failure or nothing", so that a reader can list its fields in one braced list
// and stop at the first failure. On failure `out` keeps its former value.
template <typename T>
std::optional<ArgError> assign(std::expected<T, ArgError> result, T& out) {
    if (!result)
        return result.error();
    out = std::move(*result);
    return std::nullopt;
}

// {from, to}, or [from, to] read as the same record.
std::expected<EventRange, ArgError> range_from(Args const& args, std::string_view key, Json const& value) {
    // Works on a copy because the array form is rewritten as an object below; both forms then go
    // through the same RecordReader and its checks.
    Json record = value;
    if (value.is_array()) {
        // The length is checked before value[0] and value[1] are read: an array of one or three
        // elements is refused with its length in the reason.
        if (value.size() != 2)
            return std::unexpected(args.invalid(key, "invalid length " + std::to_string(value.size()) +
                                                         ", expected struct EventRange with 2 elements"));
        // [1000, 2000] becomes {"from": 1000, "to": 2000}. The elements are passed on whatever
        // their type; the int64 reads below refuse those that do not fit.
        record = Json{{"from", value[0]}, {"to", value[1]}};
    }
    auto reader = RecordReader::open(args, key, record, "EventRange");
    if (!reader)
        return std::unexpected(reader.error());
    EventRange range;
    // A braced list is evaluated in full, left to right, before the loop starts. Both fields are
    // therefore read, and when both are wrong the reason given is that of `from`. A range whose
    // `from` lies after its `to` is not refused here.
    for (auto failure : {assign(reader->int64("from"), range.from), assign(reader->int64("to"), range.to)})
        if (failure)
            return std::unexpected(*failure);
    return range;
}

// Starts from an explicit array so that an empty vector is written as [] and not as null, which a
// default-constructed value would give.
template <typename T>
nlohmann::ordered_json array_of(std::vector<T> const& items, nlohmann::ordered_json (*write)(T const&)) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : items)
        out.push_back(write(item));
    return out;
}

// ordered_json keeps insertion order, here and in the writers below, so the order of these
// assignments is the order of the keys in the reply.
nlohmann::ordered_json conflict_json(ImportConflict const& c) {
    nlohmann::ordered_json out;
    out["uid"] = c.uid;
    out["existing_title"] = c.existing_title;
    out["incoming_title"] = c.incoming_title;
    return out;
}

// The uid and summary keys are always written, so a page can tell an entry without them by their
// value, not by a missing key.
nlohmann::ordered_json error_entry_json(ImportErrorEntry const& e) {
    nlohmann::ordered_json out;
    out["uid"] = or_null(e.uid);
    out["summary"] = or_null(e.summary);
    out["message"] = e.message;
    return out;
}

} // namespace

// Checks the shape of the record only: nothing here compares starts_at with ends_at or looks
// inside the recurrence rule, so callers cannot take an answered input as a consistent event.
std::expected<EventInput, ArgError> read_event_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto r = RecordReader::open(args, key, *value, "EventInput");
    if (!r)
        return std::unexpected(r.error());
    EventInput in;
    // Read apart from `in` because assign needs the exact type of the read, an optional, while an
    // absent all_day has to end up as false.
    std::optional<bool> all_day;
    // The order of this list decides which reason is reported: with a missing title and a bad
    // starts_at, the title's is answered. A new field needs its own line here, or its value in the
    // request is never copied into `in`.
    for (auto failure :
         {assign(r->text("title"), in.title), assign(r->optional_text("description"), in.description),
          assign(r->optional_text("location"), in.location), assign(r->int64("starts_at"), in.starts_at),
          assign(r->int64("ends_at"), in.ends_at), assign(r->optional_boolean("all_day"), all_day),
          assign(r->optional_int64("color_id"), in.color_id), assign(r->optional_text("color_hex"), in.color_hex),
          assign(r->optional_text("recurrence_rule"), in.recurrence_rule),
          assign(r->optional_text("recurrence_exceptions"), in.recurrence_exceptions),
          assign(r->optional_int64("reminder_minutes"), in.reminder_minutes),
          assign(r->optional_text("metadata"), in.metadata)})
        if (failure)
            return std::unexpected(*failure);
    in.all_day = all_day.value_or(false);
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
    // Three outcomes are kept apart: a failed lookup has already returned as an error, an absent
    // or null argument succeeds with an empty optional, and anything else must be a well-formed
    // range. The absence test comes first because is_null needs a value to look at.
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
    // The type is tested before get, which would throw on a number or an object instead of giving
    // the caller a reason.
    if (!value->is_string())
        return std::unexpected(args.invalid_type(key, *value, "enum EditScope"));
    auto text = value->get<std::string>();
    // The match is exact, case included: "All" is refused as an unknown variant. The message at
    // the end repeats the accepted names, so a new scope has to be added in both places.
    if (text == "this_only")
        return EditScope::ThisOnly;
    if (text == "this_and_future")
        return EditScope::ThisAndFuture;
    if (text == "all")
        return EditScope::All;
    return std::unexpected(
        args.invalid(key, "unknown variant `" + text + "`, expected one of `this_only`, `this_and_future`, `all`"));
}

// The conflict and error counts are taken from the lists themselves and so agree with the arrays
// sent beside them. count_imported is passed on as the report holds it.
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

// The times of this occurrence stand beside the event, whose own starts_at and ends_at stay inside
// the nested object; a page showing a repeated event needs the outer ones.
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

// Shared by occurrence_json and search_hit_json, so a key changed here changes in those replies
// too. Each key is written every time, with or_null for the fields that may be empty.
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
