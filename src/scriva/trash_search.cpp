// Trash and search of documents.
#include "scriva/trash_search.h"

#include "core/time.h"
#include "core/unicode_text.h"
#include "db/sql_text.h"
#include "scriva/document_rules.h"
#include "scriva/documents.h"
#include "scriva/scriva_error.h"

namespace varelix::scriva {

namespace {

// Only ASCII letters fold (the engine's lower() and LIKE); accents are significant.
constexpr auto search_sql = db::sql_concat("SELECT ", document_columns,
                                           " FROM scriva_documents "
                                           "WHERE tenant_id = :thex AND deleted_at IS NULL "
                                           "AND (lower(title) LIKE lower(:pattern) ESCAPE '\\' OR "
                                           "lower(coalesce(content_text, '')) LIKE lower(:pattern) ESCAPE '\\') "
                                           "ORDER BY updated_at DESC LIMIT 20");

// The deleted_at IS NULL test makes a second move match no row, so the time of the first move is
// kept and the row count tells the caller which happened.
constexpr std::string_view soft_delete_sql =
    "UPDATE scriva_documents SET deleted_at = :now, updated_at = :now, device_id = :device_id "
    "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";

// Only a trashed row matches, so restoring a live document changes nothing and is reported as
// NotFound.
constexpr std::string_view restore_sql = "UPDATE scriva_documents SET deleted_at = NULL, device_id = :device_id "
                                         "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NOT NULL";

} // namespace

// Rows are mapped one at a time as the statement yields them. The SQL must select the columns in
// the order map_document_row expects, which is why the lists without content put '' in the place
// of content_json.
std::expected<std::vector<Document>, AppError> query_documents(db::TenantScopedConn& conn, std::string_view sql,
                                                               db::Params const& params) {
    std::vector<Document> documents;
    // The row callback can answer only true or false, so a mapping error is parked here while
    // false ends the reading.
    std::optional<AppError> failure;
    auto done = conn.query_each(sql, params, [&](db::Row const& row) {
        auto document = map_document_row(row);
        if (!document) {
            failure = document.error();
            return false;
        }
        documents.push_back(std::move(*document));
        return true;
    });
    if (!done)
        return std::unexpected(done.error());
    // Needed even when the query itself reports success: without it, the documents read before the
    // bad row would pass for the full list.
    if (failure)
        return std::unexpected(*failure);
    return documents;
}

std::string literal_like_pattern(std::string_view text) {
    std::string pattern = "%";
    // Room for the text and the two outer percent signs; escapes go beyond that and the string
    // grows as needed.
    pattern.reserve(text.size() + 2);
    for (char c : text) {
        // The backslash is escaped too, or it would act on the character after it. For example,
        // 50%_a becomes %50\%\_a%.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

std::expected<std::vector<Document>, CommandError> search_documents(db::TenantScopedConn& conn,
                                                                    std::string_view query) {
    std::string trimmed = trim_white_space(query);
    // An empty query would become the pattern %%, which matches every title, so it must end here.
    if (trimmed.empty())
        return std::vector<Document>{};
    auto found = query_documents(conn, search_sql, {{":pattern", literal_like_pattern(trimmed)}});
    if (!found)
        return std::unexpected(found.error());
    return std::move(*found);
}

std::expected<void, CommandError> soft_delete_document(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyId));
    int64_t now = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto changed = conn.execute(soft_delete_sql, {{":id", id}, {":now", now}, {":device_id", *device}});
    if (!changed)
        return std::unexpected(changed.error());
    // No row changed covers an unknown id, another tenant's document and one already in the trash;
    // the caller is not told which.
    if (*changed == 0)
        return std::unexpected(scriva_error(ScrivaError::NotFound, id));
    return {};
}

std::expected<Document, CommandError> restore_document(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyId));
    // Fetched before the UPDATE, so a failure here leaves the document in the trash.
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto changed = conn.execute(restore_sql, {{":id", id}, {":device_id", *device}});
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(scriva_error(ScrivaError::NotFound, id));
    // The UPDATE returns only a count, so the row is read in a second statement. load_document
    // ignores deleted_at, so a document trashed again in between is still answered; only a row
    // that is gone gives RestoredDocumentVanished.
    auto document = load_document(conn, id);
    if (!document)
        return std::unexpected(document.error());
    if (!*document)
        return std::unexpected(scriva_error(ScrivaError::RestoredDocumentVanished));
    return std::move(**document);
}

} // namespace varelix::scriva
