// Prepared-once cell and formatting writers (see cell_writers.h).
#include "tabrio/cell_writers.h"

#include "tabrio/queries.h"
#include "tabrio/rules.h"

namespace varelix::tabrio {

namespace {

// The update branch is limited to this tenant's row, whatever shares the key. Positional,
// bound where the texts lie: a batch binds 100,000 cells, and named parameters looked up
// and copied into values cost as much as the rows' own writes.
// ?1 sheet, ?2 tenant, ?3 row, ?4 col, ?5 value, ?6 type (null keeps the stored one), ?7 time.
constexpr std::string_view upsert_cell_sql =
    "INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, formatted_value, data_type, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, COALESCE(?6, 'text'), ?7, ?7) "
    "ON CONFLICT(sheet_id, \"row\", col) DO UPDATE SET value = excluded.value, "
    "data_type = COALESCE(?6, data_type), updated_at = excluded.updated_at WHERE tenant_id = ?2";

// Its four parameters stand in the same order as the first four of the upsert: sheet, tenant, row,
// col.
constexpr std::string_view delete_cell_sql =
    "DELETE FROM tabrio_cells WHERE sheet_id = ?1 AND tenant_id = ?2 AND \"row\" = ?3 AND col = ?4";

// The attributes are overwritten without COALESCE, so a null clears what was stored, unlike the
// type of a cell. The update branch touches this tenant's row alone.
constexpr std::string_view upsert_metadata_sql =
    "INSERT INTO tabrio_cell_metadata (sheet_id, tenant_id, \"row\", col, color_id, bg_color_id, color_hex, "
    "bg_color_hex, font_weight, font_style, text_align, number_format) VALUES (:sheet_id, :thex, :row, :col, "
    ":color_id, :bg_color_id, :color_hex, :bg_color_hex, :font_weight, :font_style, :text_align, :number_format) "
    "ON CONFLICT(sheet_id, \"row\", col) DO UPDATE SET color_id = excluded.color_id, "
    "bg_color_id = excluded.bg_color_id, color_hex = excluded.color_hex, bg_color_hex = excluded.bg_color_hex, "
    "font_weight = excluded.font_weight, font_style = excluded.font_style, text_align = excluded.text_align, "
    "number_format = excluded.number_format WHERE tenant_id = :thex";

constexpr std::string_view delete_metadata_sql =
    "DELETE FROM tabrio_cell_metadata WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" = :row "
    "AND col = :col";

// Goes to the underlying connection rather than through the tenant-scoped calls, so the tenant is
// not filled in for these statements: each writer keeps the tenant's hex text and binds it itself.
std::expected<db::Statement, CommandError> prepared(db::TenantScopedConn& conn, std::string_view sql) {
    auto statement = conn.connection().prepare_cached(sql);
    if (!statement)
        return db_failure(statement);
    return std::move(*statement);
}

// Runs the statement once its parameters are bound (`bound` is the binding's outcome).
std::expected<void, CommandError> run_bound(db::Statement& statement, std::expected<void, AppError> const& bound) {
    // The callers bind while building the argument, so the outcome is known before anything runs.
    // A failed binding must stop here, or the statement could run with incomplete parameters.
    if (!bound)
        return db_failure(bound);
    auto ran = statement.execute();
    if (!ran)
        return db_failure(ran);
    return {};
}

std::expected<void, CommandError> run(db::Statement& statement, db::Params const& params) {
    return run_bound(statement, statement.bind_all(params));
}

// The values are bound where they lie, so the texts behind them have to live until the statement
// has run. Binding and running in one call keeps that within the caller's scope.
std::expected<void, CommandError> run_in_place(db::Statement& statement, std::span<db::ValueInPlace const> values) {
    return run_bound(statement, statement.bind_positional_in_place(values));
}

} // namespace

// Both statements are prepared up front, whichever the first write needs, so a preparation failure
// shows before any cell is changed.
std::expected<CellWriter, CommandError> CellWriter::prepare(db::TenantScopedConn& conn) {
    auto upsert = prepared(conn, upsert_cell_sql);
    if (!upsert)
        return std::unexpected(upsert.error());
    auto remove = prepared(conn, delete_cell_sql);
    if (!remove)
        return std::unexpected(remove.error());
    return CellWriter(std::move(*upsert), std::move(*remove), conn.tenant_hex());
}

std::expected<bool, CommandError> CellWriter::write(std::string_view sheet_id, int64_t row, int64_t col,
                                                    std::optional<std::string_view> value,
                                                    std::optional<std::string_view> data_type, int64_t now) {
    // Only an absent value deletes. An empty text that is present would be stored as a value, so
    // callers reduce their input first.
    if (!value) {
        db::ValueInPlace const key[] = {sheet_id, std::string_view(m_tenant_hex), row, col};
        auto removed = run_in_place(m_delete, key);
        if (!removed)
            return std::unexpected(removed.error());
        return false;
    }
    // Every writer of cells comes through here: the bound holds whatever the caller checked.
    if (value->size() > MAX_CELL_TEXT_BYTES) {
        // The validator takes owned strings, so the copies are made just for texts over the bound;
        // a text of exactly MAX_CELL_TEXT_BYTES skips this. The validator, which also sees the
        // type, has the last word on whether the write goes on.
        auto type = data_type ? std::optional<std::string>(*data_type) : std::nullopt;
        if (auto ok = validate_cell_text(std::string(*value), type); !ok)
            return std::unexpected(ok.error());
    }
    // The order must match ?1 to ?7. A null type does double duty: a new cell gets 'text', an
    // existing one keeps its own. The time fills both stamps of a new cell, but only updated_at of
    // an existing one.
    db::ValueInPlace const cell[] = {sheet_id,
                                     std::string_view(m_tenant_hex),
                                     row,
                                     col,
                                     *value,
                                     data_type ? db::ValueInPlace(*data_type) : db::ValueInPlace(std::nullopt),
                                     now};
    auto upserted = run_in_place(m_upsert, cell);
    if (!upserted)
        return std::unexpected(upserted.error());
    // Tells which branch was taken, not that a row changed: the upsert's tenant condition can
    // leave a conflicting row as it was.
    return true;
}

std::expected<MetadataWriter, CommandError> MetadataWriter::prepare(db::TenantScopedConn& conn) {
    auto upsert = prepared(conn, upsert_metadata_sql);
    if (!upsert)
        return std::unexpected(upsert.error());
    auto remove = prepared(conn, delete_metadata_sql);
    if (!remove)
        return std::unexpected(remove.error());
    return MetadataWriter(std::move(*upsert), std::move(*remove), conn.tenant_hex());
}

std::expected<void, CommandError> MetadataWriter::write(CellMetadata const& m) {
    // These four names are all that the delete has, so they are bound alone for it; the attributes
    // join them only for the upsert.
    db::Params key{{":sheet_id", m.sheet_id}, {":thex", m_tenant_hex}, {":row", m.row}, {":col", m.col}};
    if (!m.has_attribute())
        return run(m_delete, key);
    // Parameters go by name here, so their order is free. An unset attribute is bound as null,
    // which is what clears it.
    key.insert(key.end(), {{":color_id", m.color_id},
                           {":bg_color_id", m.bg_color_id},
                           {":color_hex", m.color_hex},
                           {":bg_color_hex", m.bg_color_hex},
                           {":font_weight", m.font_weight},
                           {":font_style", m.font_style},
                           {":text_align", m.text_align},
                           {":number_format", m.number_format}});
    return run(m_upsert, key);
}

} // namespace varelix::tabrio
