// Slide overlays and overlay settings on the command's tenant-scoped connection. The tables
// are keyed by document (and slide) alone, so every write first makes sure the document is
// the tenant's and every conflict update is limited to the tenant's own row.
#include "deckaro/overlays.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/query_mapped.h"
#include "db/read_columns.h"
#include "db/sql_text.h"
#include "deckaro/deckaro_error.h"
#include "deckaro/overlay_rules.h"

namespace varelix::deckaro {

namespace {

// Runs each call in the same order: input checks that need no database, then for the two saves a
// lookup that the tenant owns the document, then a single statement whose result becomes a record,
// nothing or an error. The statements name :thex but no call here binds it, so the tenant comes
// from the connection and not from the input. Reads and the delete skip the ownership lookup,
// because their own WHERE clause already limits them to the tenant's rows. The column list below
// is shared by the overlay upsert and the listing, so that one mapper serves both.
constexpr char overlay_columns[] = "id, document_id, slide_index, overlay_json, created_at, updated_at";

constexpr std::string_view owned_document_sql =
    "SELECT 1 FROM scriva_documents WHERE id = :document_id AND tenant_id = :thex";

// RETURNING answers the row this statement left; none when the slot is another tenant's.
constexpr auto upsert_overlay_sql = db::sql_concat(
    "INSERT INTO deckaro_slide_overlays "
    "(id, tenant_id, document_id, slide_index, overlay_json, created_at, updated_at) "
    "VALUES (:id, :thex, :document_id, :slide_index, :overlay_json, :now, :now) "
    "ON CONFLICT (document_id, slide_index) DO UPDATE SET overlay_json = excluded.overlay_json, "
    "updated_at = excluded.updated_at WHERE deckaro_slide_overlays.tenant_id = excluded.tenant_id "
    "RETURNING ",
    overlay_columns);

// The master's slot sorts by its number like the others, so at 1,000,000 it comes after the slides
// with lower indexes.
constexpr auto list_overlays_sql =
    db::sql_concat("SELECT ", overlay_columns,
                   " FROM deckaro_slide_overlays WHERE tenant_id = :thex AND document_id = :document_id "
                   "ORDER BY slide_index ASC");

// The tenant filter does the work of an ownership check: a slot held by another tenant matches no
// row.
constexpr std::string_view delete_overlay_sql =
    "DELETE FROM deckaro_slide_overlays "
    "WHERE tenant_id = :thex AND document_id = :document_id AND slide_index = :slide_index";

// When the document's row belongs to another tenant, the last WHERE turns the conflict update into
// a no-op. That is not an SQL error but a change count of 0, which save_overlay_settings has to
// test for.
constexpr std::string_view upsert_settings_sql =
    "INSERT INTO deckaro_overlay_settings (document_id, tenant_id, master_id, updated_at) "
    "VALUES (:document_id, :thex, :master_id, :now) "
    "ON CONFLICT (document_id) DO UPDATE SET master_id = excluded.master_id, updated_at = excluded.updated_at "
    "WHERE deckaro_overlay_settings.tenant_id = excluded.tenant_id";

constexpr std::string_view load_settings_sql =
    "SELECT document_id, master_id, updated_at FROM deckaro_overlay_settings "
    "WHERE tenant_id = :thex AND document_id = :document_id";

// Columns are read by position, so the arguments must stay in the order of overlay_columns.
// Swapping two of the same type, such as created_at and updated_at, would compile and fill the
// wrong fields.
std::expected<SlideOverlayRecord, AppError> map_overlay_row(db::Row const& row) {
    SlideOverlayRecord r;
    auto read = db::read_columns(row, r.id, r.document_id, r.slide_index, r.overlay_json, r.created_at, r.updated_at);
    if (!read)
        return std::unexpected(read.error());
    return r;
}

std::expected<void, CommandError> check_document_id(std::string_view document_id) {
    if (document_id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyDocumentId));
    return {};
}

// Another tenant's document is answered exactly like a missing one.
std::expected<void, CommandError> check_owned_document(db::TenantScopedConn& conn, std::string_view document_id) {
    // The selected 1 is never read; whether a row came back is the whole answer.
    auto row = conn.query_optional(owned_document_sql, {{":document_id", document_id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::unexpected(deckaro_error(DeckaroError::DocumentNotFound, document_id));
    return {};
}

} // namespace

// A repeated save of one slot is an update, not a second row: saving slide 3 twice answers the
// same id and created_at both times, with the later text and updated_at. The answer is mapped from
// the returned row and not from the input, because only the row knows which id was kept.
std::expected<SlideOverlayRecord, CommandError> upsert_slide_overlay(db::TenantScopedConn& conn,
                                                                     SlideOverlayInput const& input) {
    if (auto ok = check_document_id(input.document_id); !ok)
        return std::unexpected(ok.error());
    if (auto ok = check_slide_overlay(input.slide_index, input.overlay_json); !ok)
        return std::unexpected(ok.error());
    if (auto ok = check_owned_document(conn, input.document_id); !ok)
        return std::unexpected(ok.error());
    // A fresh id is generated on every call but is stored only when the slot was free; the
    // conflict branch does not touch the id column.
    auto rows = conn.query(upsert_overlay_sql, {{":id", new_id()},
                                                {":document_id", input.document_id},
                                                {":slide_index", input.slide_index},
                                                {":overlay_json", input.overlay_json},
                                                {":now", now_ms()}});
    if (!rows)
        return std::unexpected(rows.error());
    // The statement itself succeeded, so no row means that the slot was taken and the conflict
    // update's tenant condition did not hold. This test must come before front(), which needs a
    // non-empty result.
    if (rows->empty())
        return std::unexpected(deckaro_error(DeckaroError::UpsertVanished));
    auto record = map_overlay_row(rows->front());
    if (!record)
        return std::unexpected(record.error());
    return std::move(*record);
}

std::expected<std::vector<SlideOverlayRecord>, CommandError> list_slide_overlays(db::TenantScopedConn& conn,
                                                                                 std::string_view document_id) {
    if (auto ok = check_document_id(document_id); !ok)
        return std::unexpected(ok.error());
    auto records = db::query_mapped(conn, list_overlays_sql, {{":document_id", document_id}}, map_overlay_row);
    if (!records)
        return std::unexpected(records.error());
    return std::move(*records);
}

// The number of deleted rows is not looked at, so deleting an empty slot succeeds and the call can
// be repeated. The index is not checked either, as a negative one simply matches nothing that
// upsert_slide_overlay could have stored.
std::expected<void, CommandError> delete_slide_overlay(db::TenantScopedConn& conn, std::string_view document_id,
                                                       int64_t slide_index) {
    if (auto ok = check_document_id(document_id); !ok)
        return std::unexpected(ok.error());
    auto deleted = conn.execute(delete_overlay_sql, {{":document_id", document_id}, {":slide_index", slide_index}});
    if (!deleted)
        return std::unexpected(deleted.error());
    return {};
}

std::expected<OverlaySettings, CommandError> save_overlay_settings(db::TenantScopedConn& conn,
                                                                   OverlaySettingsInput const& input) {
    if (auto ok = check_document_id(input.document_id); !ok)
        return std::unexpected(ok.error());
    if (auto ok = check_master_id(input.master_id); !ok)
        return std::unexpected(ok.error());
    if (auto ok = check_owned_document(conn, input.document_id); !ok)
        return std::unexpected(ok.error());
    // Built before the write so that the time bound to :now is the very one answered; calling
    // now_ms() again afterwards could give a different value. With no id or created_at in this
    // record, nothing has to be read back.
    OverlaySettings settings{input.document_id, input.master_id, now_ms()};
    auto changed = conn.execute(upsert_settings_sql, {{":document_id", settings.document_id},
                                                      {":master_id", settings.master_id},
                                                      {":now", settings.updated_at}});
    if (!changed)
        return std::unexpected(changed.error());
    // An insert or an accepted update changes one row, so 0 is left for a row of another tenant
    // that the conflict clause refused to overwrite.
    if (*changed == 0)
        return std::unexpected(deckaro_error(DeckaroError::UpsertVanished));
    return settings;
}

// Three outcomes to keep apart: an error when the query or the mapping fails, an empty optional
// when no row matches, and settings whose master_id is null when a row was saved without a master.
// A document of another tenant gives the empty optional, not DocumentNotFound.
std::expected<std::optional<OverlaySettings>, CommandError> load_overlay_settings(db::TenantScopedConn& conn,
                                                                                  std::string_view document_id) {
    if (auto ok = check_document_id(document_id); !ok)
        return std::unexpected(ok.error());
    auto row = conn.query_optional(load_settings_sql, {{":document_id", document_id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<OverlaySettings>{};
    OverlaySettings settings;
    // Same order as the columns in load_settings_sql, which has its own list.
    if (auto read = db::read_columns(**row, settings.document_id, settings.master_id, settings.updated_at); !read)
        return std::unexpected(read.error());
    return std::optional<OverlaySettings>(std::move(settings));
}

} // namespace varelix::deckaro
