// Document insert, load and update.
#include "scriva/documents.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/patch_update.h"
#include "db/sql_text.h"
#include "scriva/document_rules.h"
#include "scriva/scriva_error.h"

namespace varelix::scriva {

namespace {

// No parameter list in this file names :thex, so the tenant-scoped connection has to supply it.
// :now fills both created_at and updated_at, which gives a new row two equal times.
constexpr std::string_view insert_document_sql =
    "INSERT INTO scriva_documents\n"
    "           (id, tenant_id, title, content_json, content_text,\n"
    "            color_id, color_hex, created_at, updated_at, deleted_at, device_id)\n"
    "         VALUES\n"
    "           (:id, :thex, :title, :content_json, :content_text,\n"
    "            NULL, NULL, :now, :now, NULL, :device_id)";

// No test on deleted_at, so a trashed document loads like a live one. The column list is the
// shared document_columns because map_document_row reads the row in that order.
constexpr auto load_document_sql =
    db::sql_concat("SELECT ", document_columns, " FROM scriva_documents WHERE id = :id AND tenant_id = :thex");

// The SET list of an update ends with what every edit writes.
constexpr auto update_tail_sql = db::sql_concat(
    "updated_at = :now, device_id = :device_id WHERE id = :id AND tenant_id = :thex RETURNING ", document_columns);

} // namespace

std::expected<Document, CommandError> insert_document(db::TenantScopedConn& conn, DocumentInput const& input) {
    // The checked title, not input.title, is what gets bound and answered, so the row and the
    // returned Document agree.
    auto title = checked_title(input.title);
    if (!title)
        return std::unexpected(title.error());
    if (auto ok = check_content_json(input.content_json); !ok)
        return std::unexpected(ok.error());
    if (input.content_text)
        if (auto ok = check_content_text(*input.content_text); !ok)
            return std::unexpected(ok.error());

    // This object is the answer and is never read back from the table. A column added to the
    // INSERT must be set here too, or the caller sees a document that differs from its row.
    Document document;
    document.id = new_id();
    document.created_at = document.updated_at = now_ms();
    // Without a device id the call ends here, before the INSERT, and leaves no row behind.
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto inserted = conn.execute(insert_document_sql, {{":id", document.id},
                                                       {":title", *title},
                                                       {":content_json", input.content_json},
                                                       {":content_text", input.content_text},
                                                       {":now", document.created_at},
                                                       {":device_id", *device}});
    if (!inserted)
        return std::unexpected(inserted.error());
    // The title is moved only now because the INSERT above still needed its text for :title.
    document.title = std::move(*title);
    document.content_json = input.content_json;
    document.content_text = input.content_text;
    return document;
}

std::expected<std::optional<Document>, CommandError> load_document(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyId));
    auto row = conn.query_optional(load_document_sql, {{":id", id}});
    if (!row)
        return std::unexpected(row.error());
    // Two layers: the expected holds a failed query, the optional inside it a query that found no
    // row. An absent document is therefore a normal answer here, and update_document is the one
    // that turns it into NotFound.
    if (!*row)
        return std::optional<Document>{};
    auto document = map_document_row(**row);
    if (!document)
        return std::unexpected(document.error());
    return std::optional<Document>(std::move(*document));
}

std::expected<Document, CommandError> update_document(db::TenantScopedConn& conn, std::string_view id,
                                                      DocumentPatch const& patch) {
    if (id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyId));
    // Stays empty when the patch has no title, and set_if below then leaves the column out of the
    // SET list.
    std::optional<std::string> title;
    if (patch.title) {
        auto checked = checked_title(*patch.title);
        if (!checked)
            return std::unexpected(checked.error());
        title = std::move(*checked);
    }
    // Has to return before the UPDATE is built: its tail always writes updated_at and device_id,
    // so an empty patch would otherwise restamp the document and move it up in lists sorted by
    // updated_at.
    if (patch.is_empty()) {
        auto stored = load_document(conn, id);
        if (!stored)
            return std::unexpected(stored.error());
        if (!*stored)
            return std::unexpected(scriva_error(ScrivaError::NotFound, id));
        return std::move(**stored);
    }
    if (patch.content_json)
        if (auto ok = check_content_json(*patch.content_json); !ok)
            return std::unexpected(ok.error());
    // Only a new value is measured. A patch that clears the member carries no text to check, and
    // the same holds for the two colour members below.
    if (patch.content_text.sets())
        if (auto ok = check_content_text(patch.content_text.value); !ok)
            return std::unexpected(ok.error());
    if (patch.color_id.sets())
        if (auto ok = check_color_id(patch.color_id.value); !ok)
            return std::unexpected(ok.error());
    if (patch.color_hex.sets())
        if (auto ok = check_color_hex(patch.color_hex.value); !ok)
            return std::unexpected(ok.error());

    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // Title and content_json can be replaced or left alone; the other four go through change,
    // which also carries the request to clear. A patch with only a title yields a SET list of
    // title, updated_at and device_id.
    db::PatchUpdate update("scriva_documents");
    update.set_if("title", title);
    update.set_if("content_json", patch.content_json);
    update.change("content_text", patch.content_text);
    update.change("color_id", patch.color_id);
    update.change("color_hex", patch.color_hex);
    update.change("page_properties", patch.page_properties);

    // RETURNING reads the row in the same statement, so the answer is what this write left.
    auto rows = conn.query(update.sql(update_tail_sql),
                           update.params({{":now", now_ms()}, {":device_id", *device}, {":id", id}}));
    if (!rows)
        return std::unexpected(rows.error());
    // The WHERE clause tests id and tenant but not deleted_at, so no row back means the tenant
    // lacks that id, not that the document is in the trash.
    if (rows->empty())
        return std::unexpected(scriva_error(ScrivaError::NotFound, id));
    auto document = map_document_row(rows->front());
    if (!document)
        return std::unexpected(document.error());
    return std::move(*document);
}

} // namespace varelix::scriva
