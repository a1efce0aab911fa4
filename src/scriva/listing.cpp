// Document lists; one statement per scope and content, so each stays in the statement cache.
#include "scriva/listing.h"

#include "db/sql_text.h"
#include "scriva/trash_search.h"

namespace varelix::scriva {

namespace {

// The heads leave the content out: the same columns with '' in place of content_json.
constexpr char head_columns[] =
    "id, title, '', content_text, color_id, created_at, updated_at, deleted_at, page_properties, color_hex";

constexpr char live_where[] = " FROM scriva_documents WHERE tenant_id = :thex AND deleted_at IS NULL "
                              "ORDER BY updated_at DESC";
constexpr char trash_where[] = " FROM scriva_documents WHERE tenant_id = :thex AND deleted_at IS NOT NULL "
                               "ORDER BY deleted_at DESC";

constexpr auto live_sql = db::sql_concat("SELECT ", document_columns, live_where);
constexpr auto trash_sql = db::sql_concat("SELECT ", document_columns, trash_where);
constexpr auto live_heads_sql = db::sql_concat("SELECT ", head_columns, live_where);
constexpr auto trash_heads_sql = db::sql_concat("SELECT ", head_columns, trash_where);

} // namespace

std::expected<std::vector<Document>, CommandError> list_documents(db::TenantScopedConn& conn, ListScope scope,
                                                                  ListContent content) {
    bool heads = content == ListContent::HeadsOnly;
    std::string_view sql = scope == ListScope::Live ? (heads ? live_heads_sql.view() : live_sql.view())
                                                    : (heads ? trash_heads_sql.view() : trash_sql.view());
    auto documents = query_documents(conn, sql);
    if (!documents)
        return std::unexpected(documents.error());
    return std::move(*documents);
}

} // namespace varelix::scriva
