// Document lists; one statement per scope and content, so each stays in the statement cache.
#include "scriva/listing.h"

#include "scriva/trash_search.h"

namespace varelix::scriva {

namespace {

constexpr std::string_view live_sql =
    "SELECT id, title, content_json, content_text, color_id,\n"
    "                created_at, updated_at, deleted_at, page_properties, color_hex\n"
    "           FROM scriva_documents\n"
    "          WHERE tenant_id = :thex AND deleted_at IS NULL\n"
    "          ORDER BY updated_at DESC";

constexpr std::string_view trash_sql =
    "SELECT id, title, content_json, content_text, color_id,\n"
    "                created_at, updated_at, deleted_at, page_properties, color_hex\n"
    "           FROM scriva_documents\n"
    "          WHERE tenant_id = :thex AND deleted_at IS NOT NULL\n"
    "          ORDER BY deleted_at DESC";

constexpr std::string_view live_heads_sql =
    "SELECT id, title, '', content_text, color_id,\n"
    "                created_at, updated_at, deleted_at, page_properties, color_hex\n"
    "           FROM scriva_documents\n"
    "          WHERE tenant_id = :thex AND deleted_at IS NULL\n"
    "          ORDER BY updated_at DESC";

constexpr std::string_view trash_heads_sql =
    "SELECT id, title, '', content_text, color_id,\n"
    "                created_at, updated_at, deleted_at, page_properties, color_hex\n"
    "           FROM scriva_documents\n"
    "          WHERE tenant_id = :thex AND deleted_at IS NOT NULL\n"
    "          ORDER BY deleted_at DESC";

} // namespace

std::expected<std::vector<Document>, CommandError> list_documents(db::TenantScopedConn& conn, ListScope scope,
                                                                  ListContent content) {
    bool heads = content == ListContent::HeadsOnly;
    std::string_view sql = scope == ListScope::Live ? (heads ? live_heads_sql : live_sql)
                                                    : (heads ? trash_heads_sql : trash_sql);
    auto documents = query_documents(conn, sql);
    if (!documents)
        return std::unexpected(documents.error());
    return std::move(*documents);
}

} // namespace varelix::scriva
