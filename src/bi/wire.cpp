// Readers of the dashboards' argument records and writers of their replies.
#include "bi/wire.h"

#include "ipc/record_reader.h"

#include <fmt/format.h>

#include <initializer_list>
#include <limits>

namespace varelix::bi {

namespace {

using Reason = std::string;

// A record sent as an array in field order becomes the object it stands for.
nlohmann::json as_record(nlohmann::json const& value, std::initializer_list<char const*> fields) {
    // Anything but an array passes through unchanged, so the callers still have to check for an
    // object.
    if (!value.is_array())
        return value;
    nlohmann::json object = nlohmann::json::object();
    std::size_t i = 0;
    for (auto const* field : fields) {
        // With the fields sql, sources and max_rows, ["SELECT 1"] becomes {"sql": "SELECT 1"}.
        // Fields past the end of a short array stay absent, so they are later treated like keys
        // missing from an object; surplus elements are dropped.
        if (i < value.size())
            object[field] = value[i];
        ++i;
    }
    return object;
}

// An absent member and one of the wrong type give different messages. An explicit null counts as
// the wrong type here, not as absent.
std::expected<std::string, Reason> text_member(nlohmann::json const& object, char const* name) {
    auto found = object.find(name);
    if (found == object.end())
        return std::unexpected(fmt::format("missing field `{}`", name));
    if (!found->is_string())
        return std::unexpected(fmt::format("invalid type: {}, expected a string", describe_json_value(*found)));
    return found->get<std::string>();
}

// Builds the source variant chosen by "kind" and stops at the first problem. The error is a bare
// reason without the argument's name; the calling readers add that through args.invalid.
std::expected<BiSource, Reason> source_from(nlohmann::json const& value) {
    if (!value.is_object())
        return std::unexpected(fmt::format("invalid type: {}, expected internally tagged enum BiSource",
                                           describe_json_value(value)));
    auto kind = text_member(value, "kind");
    if (!kind)
        return std::unexpected(kind.error());
    // Read before the kind is examined, because each variant has a name. A record with both an
    // unknown kind and no name therefore reports the missing name.
    auto name = text_member(value, "name");
    if (!name)
        return std::unexpected(name.error());
    // Both file kinds need just a path on top of the name, and the path is not opened or checked
    // here.
    if (*kind == "csv" || *kind == "parquet") {
        auto path = text_member(value, "path");
        if (!path)
            return std::unexpected(path.error());
        return FileSource{*kind == "csv" ? FileSource::Kind::Csv : FileSource::Kind::Parquet, std::move(*name),
                          std::move(*path)};
    }
    if (*kind != "inline")
        return std::unexpected(fmt::format("unknown variant `{}`, expected one of `inline`, `csv`, `parquet`", *kind));
    // The order is name, columns, rows; the latter two start empty and are filled below.
    InlineSource source{std::move(*name), {}, {}};
    auto columns = value.find("columns");
    if (columns == value.end())
        return std::unexpected(Reason("missing field `columns`"));
    if (!columns->is_array())
        return std::unexpected(fmt::format("invalid type: {}, expected a sequence", describe_json_value(*columns)));
    for (auto const& column : *columns) {
        if (!column.is_string())
            return std::unexpected(fmt::format("invalid type: {}, expected a string", describe_json_value(column)));
        source.columns.push_back(column.get<std::string>());
    }
    // Both "columns" and "rows" are required for an inline source, but either may be an empty
    // array.
    auto rows = value.find("rows");
    if (rows == value.end())
        return std::unexpected(Reason("missing field `rows`"));
    if (!rows->is_array())
        return std::unexpected(fmt::format("invalid type: {}, expected a sequence", describe_json_value(*rows)));
    source.rows.reserve(rows->size());
    for (auto const& row : *rows) {
        // Only the row itself has to be an array; its cells are taken over without a check on
        // their types or number.
        if (!row.is_array())
            return std::unexpected(fmt::format("invalid type: {}, expected a sequence", describe_json_value(row)));
        source.rows.emplace_back(row.begin(), row.end());
    }
    return source;
}

nlohmann::ordered_json columns_json(std::vector<ResultColumn> const& columns) {
    // Starting from an explicit array makes an empty column list come out as [] rather than null.
    auto out = nlohmann::ordered_json::array();
    for (auto const& column : columns)
        out.push_back({{"name", column.name}, {"data_type", column.data_type}});
    return out;
}

nlohmann::ordered_json rows_json(std::vector<nlohmann::ordered_json> const& rows) {
    // The parentheses matter: with braces, nlohmann's initializer-list constructor would wrap the
    // rows in one more array.
    return nlohmann::ordered_json(rows);
}

} // namespace

// A failure to fetch the argument is passed on as it is, while a reason from source_from is tied
// to the key first.
std::expected<BiSource, ArgError> read_source(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto source = source_from(*value);
    if (!source)
        return std::unexpected(args.invalid(key, source.error()));
    // Moves the source into a new expected, since the error types of the two differ.
    return std::move(*source);
}

// Accepts an object or an array in the field order given below. Just "sql" is required; "sources"
// and "max_rows" may be absent or null, which leaves the input's defaults in place.
std::expected<BiQueryInput, ArgError> read_query_input(Args const& args, std::string_view key) {
    auto raw = args.value(key);
    if (!raw)
        return std::unexpected(raw.error());
    auto value = as_record(*raw, {"sql", "sources", "max_rows"});
    if (!value.is_object())
        return std::unexpected(args.invalid(
            key, fmt::format("invalid type: {}, expected struct BiQueryInput", describe_json_value(value))));
    BiQueryInput input;
    auto sql = text_member(value, "sql");
    if (!sql)
        return std::unexpected(args.invalid(key, sql.error()));
    input.sql = std::move(*sql);
    if (auto sources = value.find("sources"); sources != value.end() && !sources->is_null()) {
        if (!sources->is_array())
            return std::unexpected(args.invalid(
                key, fmt::format("invalid type: {}, expected a sequence", describe_json_value(*sources))));
        // The first source that cannot be read fails the whole input, so no partial list is
        // returned.
        for (auto const& item : *sources) {
            auto source = source_from(item);
            if (!source)
                return std::unexpected(args.invalid(key, source.error()));
            input.sources.push_back(std::move(*source));
        }
    }
    if (auto max_rows = value.find("max_rows"); max_rows != value.end() && !max_rows->is_null()) {
        // The order of the tests matters. The integer test comes first because get would throw on
        // a string, and it also refuses 5.0. The signed comparison then rejects negatives, along
        // with unsigned values of 2^63 and above, which turn negative in the conversion. So
        // 4294967295 is accepted and 4294967296 is not.
        bool fits = max_rows->is_number_integer() && max_rows->get<int64_t>() >= 0 &&
                    max_rows->get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
        if (!fits)
            return std::unexpected(args.invalid(
                key, fmt::format("invalid value: {}, expected u32", describe_json_value(*max_rows))));
        input.max_rows = max_rows->get<uint32_t>();
    }
    return input;
}

std::expected<BiDashboardInput, ArgError> read_dashboard_input(Args const& args, std::string_view key) {
    auto raw = args.value(key);
    if (!raw)
        return std::unexpected(raw.error());
    // The list fixes the positions for the array form: name first, then definition_json.
    // Reordering it would change what such callers send.
    auto value = as_record(*raw, {"name", "definition_json"});
    auto record = RecordReader::open(args, key, value, "BiDashboardInput");
    if (!record)
        return std::unexpected(record.error());
    auto name = record->text("name");
    if (!name)
        return std::unexpected(name.error());
    // Taken as text and not parsed here, so a definition that is not valid JSON gets past this
    // reader.
    auto definition = record->text("definition_json");
    if (!definition)
        return std::unexpected(definition.error());
    return BiDashboardInput{std::move(*name), std::move(*definition)};
}

// Differs from read_dashboard_input in using optional_text for both fields, so the patch receives
// each result as that call returned it. A one-element array supplies a name and no definition_json
// member.
std::expected<BiDashboardPatch, ArgError> read_dashboard_patch(Args const& args, std::string_view key) {
    auto raw = args.value(key);
    if (!raw)
        return std::unexpected(raw.error());
    auto value = as_record(*raw, {"name", "definition_json"});
    auto record = RecordReader::open(args, key, value, "BiDashboardPatch");
    if (!record)
        return std::unexpected(record.error());
    auto name = record->optional_text("name");
    if (!name)
        return std::unexpected(name.error());
    auto definition = record->optional_text("definition_json");
    if (!definition)
        return std::unexpected(definition.error());
    return BiDashboardPatch{std::move(*name), std::move(*definition)};
}

// ordered_json keeps insertion order, so the order of the assignments is the order of keys on the
// wire; this holds for the writers below too. row_count is the number of rows in this reply, so
// when truncated is set it does not tell the full size.
nlohmann::ordered_json query_result_json(BiQueryResult const& result) {
    nlohmann::ordered_json out;
    out["columns"] = columns_json(result.rows.columns);
    out["rows"] = rows_json(result.rows.rows);
    out["row_count"] = result.rows.rows.size();
    out["truncated"] = result.rows.truncated;
    out["duration_ms"] = result.duration_ms;
    return out;
}

nlohmann::ordered_json description_json(BiSourceDescription const& description) {
    nlohmann::ordered_json out;
    out["name"] = description.name;
    out["columns"] = columns_json(description.preview.columns);
    // Comes from the description itself, not from the preview's length, so it can differ from the
    // number of preview_rows.
    out["row_count"] = description.row_count;
    out["preview_rows"] = rows_json(description.preview.rows);
    return out;
}

nlohmann::ordered_json sample_json(BiSampleResult const& result) {
    nlohmann::ordered_json out;
    out["dir"] = result.dir;
    out["sales_csv"] = result.sales_csv;
    out["products_parquet"] = result.products_parquet;
    out["sales_rows"] = result.sales_rows;
    out["products_rows"] = result.products_rows;
    return out;
}

nlohmann::ordered_json dashboard_json(BiDashboard const& dashboard) {
    nlohmann::ordered_json out;
    out["id"] = dashboard.id;
    out["name"] = dashboard.name;
    // Passed on as the member stands, without parsing it into nested JSON.
    out["definition_json"] = dashboard.definition_json;
    out["created_at"] = dashboard.created_at;
    out["updated_at"] = dashboard.updated_at;
    return out;
}

} // namespace varelix::bi
