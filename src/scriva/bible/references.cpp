// Tenant checks of the references between bible rows.
#include "scriva/bible/references.h"

#include "scriva/scriva_error.h"

#include <utility>

namespace varelix::scriva::bible {

namespace {

// Answers whether a row that another row wants to refer to exists for the tenant. Each table has
// its own fixed count query, tenant_has_row runs it and gives a yes or no, and
// check_tenant_reference turns a no into an error. None of the queries tests deleted_at.
std::string_view count_sql(ReferencedTable table) {
    switch (table) {
    case ReferencedTable::Document:
        return "SELECT count(*) FROM scriva_documents WHERE id = :id AND tenant_id = :thex";
    case ReferencedTable::Entity:
        return "SELECT count(*) FROM scriva_entities WHERE id = :id AND tenant_id = :thex";
    case ReferencedTable::NarrativeTime:
        return "SELECT count(*) FROM scriva_narrative_time WHERE id = :id AND tenant_id = :thex";
    case ReferencedTable::Mention:
        return "SELECT count(*) FROM scriva_mentions WHERE id = :id AND tenant_id = :thex";
    }
    // Reaching this is undefined behaviour, so a new ReferencedTable enumerator needs its own case
    // above.
    std::unreachable();
}

} // namespace

std::expected<bool, CommandError> tenant_has_row(db::TenantScopedConn& conn, ReferencedTable table,
                                                 std::string const& id) {
    // count(*) yields one row even when nothing matches, so an unknown id arrives as 0 and not as
    // a failed query.
    auto row = conn.query_one(count_sql(table), {{":id", id}});
    if (!row)
        return std::unexpected(row.error());
    auto count = row->get<int64_t>(0);
    if (!count)
        return std::unexpected(count.error());
    return *count > 0;
}

std::expected<void, CommandError> check_tenant_reference(db::TenantScopedConn& conn, ReferencedTable table,
                                                         std::optional<std::string> const& id) {
    // An absent reference is valid and costs no query. An empty string is not absent and is looked
    // up like any other id.
    if (!id)
        return {};
    auto found = tenant_has_row(conn, table, *id);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::unexpected(scriva_error(ScrivaError::ForeignRowUnknown));
    return {};
}

} // namespace varelix::scriva::bible
