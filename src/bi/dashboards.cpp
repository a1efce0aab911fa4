// Reads and writes of bi_dashboards; every statement names the tenant and skips tombstones.
#include "bi/dashboards.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace varelix::bi {

namespace {

// Keeps dashboards in one table, checking input before any statement runs. Reads share this column
// list and dashboard_from_row, so the two must change together. Writes stamp the device id and the
// current time, and a delete is an update that sets deleted_at, after which the row no longer
// matches the other statements. The :thex parameter is not in the parameter lists here, so the
// tenant connection has to supply it. Database errors become BiError through its AppError
// constructor.
constexpr std::string_view COLUMNS = "SELECT id, name, definition_json, created_at, updated_at FROM bi_dashboards ";

// Reads by position: 0 is id and 4 is updated_at, in the order of COLUMNS. If several columns
// fail, the leftmost one is reported.
std::expected<BiDashboard, BiError> dashboard_from_row(db::Row const& row) {
    auto id = row.get<std::string>(0);
    auto name = row.get<std::string>(1);
    auto definition = row.get<std::string>(2);
    auto created = row.get<int64_t>(3);
    auto updated = row.get<int64_t>(4);
    if (!id || !name || !definition || !created || !updated) {
        AppError failure = !id ? id.error() : !name ? name.error() : !definition ? definition.error()
                                                                    : !created  ? created.error()
                                                                                : updated.error();
        return std::unexpected(BiError(failure));
    }
    return BiDashboard{std::move(*id), std::move(*name), std::move(*definition), *created, *updated};
}

BiError not_found(std::string const& id) { return {BiError::Kind::NotFound, "dashboard " + id}; }

} // namespace

// Refuses only an empty id; an id that matches nothing is left to the statements.
std::expected<void, BiError> validate_dashboard_id(std::string_view id) {
    if (id.empty())
        return std::unexpected(BiError::invalid_input("identifiant vide"));
    return {};
}

// Returns the trimmed name, which is the one to store. Length is counted in characters after
// trimming, so 200 times 'é' passes although it takes 400 bytes in UTF-8.
std::expected<std::string, BiError> validate_dashboard_name(std::string_view name) {
    auto trimmed = trim_white_space(name);
    if (trimmed.empty())
        return std::unexpected(BiError::invalid_input("le nom du tableau de bord est vide"));
    if (count_characters(trimmed) > MAX_DASHBOARD_NAME_CHARS)
        return std::unexpected(BiError::invalid_input(
            fmt::format("nom du tableau de bord trop long (maximum {} caractères)", MAX_DASHBOARD_NAME_CHARS)));
    return trimmed;
}

// Size comes first, so an oversized text is never parsed: 2097152 bytes pass, 2097153 do not. Any
// valid JSON value is accepted, an object or a bare 3 alike.
std::expected<void, BiError> validate_dashboard_definition(std::string_view definition) {
    if (definition.size() > MAX_DEFINITION_BYTES)
        return std::unexpected(BiError::invalid_input(fmt::format("définition trop volumineuse ({} octets, maximum {})",
                                                                  definition.size(), MAX_DEFINITION_BYTES)));
    try {
        // The parsed value is dropped; insert and update store the received text, so key order and
        // spacing stay as sent.
        auto parsed = nlohmann::json::parse(definition);
        (void)parsed;
    } catch (nlohmann::json::exception const& error) {
        return std::unexpected(
            BiError::invalid_input(fmt::format("la définition n'est pas du JSON valide : {}", error.what())));
    }
    return {};
}

// The id breaks ties between equal updated_at values, so the order is stable. One unreadable row
// fails the whole list.
std::expected<std::vector<BiDashboard>, BiError> list_dashboards(db::TenantScopedConn& conn) {
    auto rows = conn.query(std::string(COLUMNS) +
                           "WHERE tenant_id = :thex AND deleted_at IS NULL ORDER BY updated_at DESC, id DESC");
    if (!rows)
        return std::unexpected(BiError(rows.error()));
    std::vector<BiDashboard> out;
    for (auto const& row : *rows) {
        auto dashboard = dashboard_from_row(row);
        if (!dashboard)
            return std::unexpected(dashboard.error());
        out.push_back(std::move(*dashboard));
    }
    return out;
}

// Three outcomes: an error, an empty optional when no live row of this tenant has the id, or the
// dashboard.
std::expected<std::optional<BiDashboard>, BiError> get_dashboard(db::TenantScopedConn& conn, std::string const& id) {
    if (auto valid = validate_dashboard_id(id); !valid)
        return std::unexpected(valid.error());
    auto row = conn.query_optional(std::string(COLUMNS) + "WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL",
                                   {{":id", id}});
    if (!row)
        return std::unexpected(BiError(row.error()));
    if (!*row)
        return std::optional<BiDashboard>{};
    auto dashboard = dashboard_from_row(**row);
    if (!dashboard)
        return std::unexpected(dashboard.error());
    return std::optional<BiDashboard>(std::move(*dashboard));
}

std::expected<BiDashboard, BiError> insert_dashboard(db::TenantScopedConn& conn, BiDashboardInput const& input) {
    auto name = validate_dashboard_name(input.name);
    if (!name)
        return std::unexpected(name.error());
    if (auto valid = validate_dashboard_definition(input.definition_json); !valid)
        return std::unexpected(valid.error());
    auto id = new_id();
    // Read once, so created_at, updated_at and the returned dashboard hold the same value without
    // reading the row back.
    auto now = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(BiError(device.error()));
    auto inserted = conn.execute("INSERT INTO bi_dashboards (tenant_id, id, name, definition_json, created_at, "
                                 "updated_at, deleted_at, device_id) "
                                 "VALUES (:thex, :id, :name, :definition, :now, :now, NULL, :device)",
                                 {{":id", id}, {":name", *name}, {":definition", input.definition_json},
                                  {":now", now}, {":device", *device}});
    if (!inserted)
        return std::unexpected(BiError(inserted.error()));
    return BiDashboard{std::move(id), std::move(*name), input.definition_json, now, now};
}

// Changes only the content fields the patch holds. Both are validated before the statement, so a
// good name with a bad definition changes nothing.
std::expected<BiDashboard, BiError> update_dashboard(db::TenantScopedConn& conn, std::string const& id,
                                                     BiDashboardPatch const& patch) {
    if (auto valid = validate_dashboard_id(id); !valid)
        return std::unexpected(valid.error());
    if (!patch.name && !patch.definition_json)
        return std::unexpected(BiError::invalid_input("aucune modification demandée"));
    std::optional<std::string> name;
    if (patch.name) {
        auto trimmed = validate_dashboard_name(*patch.name);
        if (!trimmed)
            return std::unexpected(trimmed.error());
        name = std::move(*trimmed);
    }
    if (patch.definition_json)
        if (auto valid = validate_dashboard_definition(*patch.definition_json); !valid)
            return std::unexpected(valid.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(BiError(device.error()));
    // An absent field is bound as NULL and COALESCE keeps the stored value: with only a name in
    // the patch, :definition is NULL and definition_json stays. updated_at moves either way.
    auto changed = conn.execute("UPDATE bi_dashboards SET name = COALESCE(:name, name), "
                                "definition_json = COALESCE(:definition, definition_json), updated_at = :now, "
                                "device_id = :device WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL",
                                {{":name", name}, {":definition", patch.definition_json}, {":now", now_ms()},
                                 {":device", *device}, {":id", id}});
    if (!changed)
        return std::unexpected(BiError(changed.error()));
    // No row matched: the id is unknown, belongs to another tenant or is already deleted, and the
    // caller cannot tell which.
    if (*changed == 0)
        return std::unexpected(not_found(id));
    // The patch may hold one field only, so the full dashboard, created_at included, comes from
    // the table.
    auto read_back = get_dashboard(conn, id);
    if (!read_back)
        return std::unexpected(read_back.error());
    // Covers a row deleted between the update and this read.
    if (!*read_back)
        return std::unexpected(not_found(id));
    return std::move(**read_back);
}

std::expected<void, BiError> delete_dashboard(db::TenantScopedConn& conn, std::string const& id) {
    if (auto valid = validate_dashboard_id(id); !valid)
        return std::unexpected(valid.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(BiError(device.error()));
    // The row stays, and the deleted_at test means a second delete matches nothing: it answers
    // NotFound and leaves the first deletion time.
    auto changed = conn.execute("UPDATE bi_dashboards SET deleted_at = :now, updated_at = :now, device_id = :device "
                                "WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL",
                                {{":now", now_ms()}, {":device", *device}, {":id", id}});
    if (!changed)
        return std::unexpected(BiError(changed.error()));
    if (*changed == 0)
        return std::unexpected(not_found(id));
    return {};
}

} // namespace varelix::bi
