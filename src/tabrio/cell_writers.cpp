// Prepared-once cell and formatting writers (see cell_writers.h).
#include "tabrio/cell_writers.h"

#include "tabrio/queries.h"
#include "tabrio/rules.h"

namespace varelix::tabrio {

namespace {

// The update branch is limited to this tenant's row, whatever shares the key.
constexpr std::string_view upsert_cell_sql =
    "INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, formatted_value, data_type, created_at, "
    "updated_at) VALUES (:sheet_id, :thex, :row, :col, :value, NULL, COALESCE(:data_type, 'text'), :now, :now) "
    "ON CONFLICT(sheet_id, \"row\", col) DO UPDATE SET value = excluded.value, "
    "data_type = COALESCE(:data_type, data_type), updated_at = excluded.updated_at WHERE tenant_id = :thex";

constexpr std::string_view delete_cell_sql =
    "DELETE FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" = :row AND col = :col";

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

std::expected<db::Statement, CommandError> prepared(db::TenantScopedConn& conn, std::string_view sql) {
    auto statement = conn.connection().prepare_cached(sql);
    if (!statement)
        return db_failure(statement);
    return std::move(*statement);
}

std::expected<void, CommandError> run(db::Statement& statement, db::Params const& params) {
    if (auto bound = statement.bind_all(params); !bound)
        return db_failure(bound);
    auto ran = statement.execute();
    if (!ran)
        return db_failure(ran);
    return {};
}

} // namespace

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
                                                    std::optional<std::string> const& value,
                                                    std::optional<std::string> const& data_type, int64_t now) {
    if (!value) {
        auto removed = run(m_delete, {{":sheet_id", sheet_id}, {":thex", m_tenant_hex}, {":row", row}, {":col", col}});
        if (!removed)
            return std::unexpected(removed.error());
        return false;
    }
    // Every writer of cells comes through here: the bound holds whatever the caller checked.
    if (auto ok = validate_cell_text(value, data_type); !ok)
        return std::unexpected(ok.error());
    auto upserted = run(m_upsert, {{":sheet_id", sheet_id},
                                   {":thex", m_tenant_hex},
                                   {":row", row},
                                   {":col", col},
                                   {":value", *value},
                                   {":data_type", data_type},
                                   {":now", now}});
    if (!upserted)
        return std::unexpected(upserted.error());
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
    db::Params key{{":sheet_id", m.sheet_id}, {":thex", m_tenant_hex}, {":row", m.row}, {":col", m.col}};
    if (!m.has_attribute())
        return run(m_delete, key);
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
