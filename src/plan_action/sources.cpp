// Action sources.
#include "plan_action/sources.h"

#include "core/time.h"
#include "db/sql_text.h"
#include "plan_action/action_rules.h"
#include "plan_action/actions.h"
#include "plan_action/rows.h"

#include <string>

namespace varelix::plan_action {

namespace {

// Keeps an action's anchors as rows that are tombstoned through deleted_at rather than deleted.
// add_source runs this revive statement first and inserts only when it changed no row.
// remove_source and flag_source_removed both go through change_live_source, which reads zero
// changed rows as not found. The statements hold no tenant condition, so each operation relies on
// require_live_action having passed. Each write also stamps the connection's device id. A revived
// row keeps its created_at and with it its place in the listing.
constexpr std::string_view revive_source_sql =
    "UPDATE action_sources SET deleted_at = NULL, source_label = :source_label,\n"
    "       source_deep_link = :source_deep_link, source_removed_at = :source_removed_at,\n"
    "       is_primary = :is_primary, device_id = :dev\n"
    " WHERE action_id = :action_id AND source_type = :source_type AND source_id = :source_id\n"
    "   AND deleted_at IS NOT NULL";

// A source already live is kept as it is: adding it again is no failure.
constexpr std::string_view insert_source_sql =
    "INSERT INTO action_sources (action_id, source_type, source_id, source_label, source_deep_link,\n"
    "                            source_removed_at, is_primary, created_at, device_id)\n"
    "VALUES (:action_id, :source_type, :source_id, :source_label, :source_deep_link,\n"
    "        :source_removed_at, :is_primary, :created_at, :dev)\n"
    "ON CONFLICT (action_id, source_type, source_id) DO NOTHING";

// The deleted_at condition makes a second removal change no row, so the first tombstone time
// stands and the caller gets SourceNotFound.
constexpr std::string_view remove_source_sql =
    "UPDATE action_sources SET deleted_at = :at, device_id = :dev\n"
    " WHERE action_id = :action_id AND source_type = :source_type AND source_id = :source_id\n"
    "   AND deleted_at IS NULL";

// source_removed_at is separate from deleted_at: a flagged source stays live, is still listed and
// can still be removed.
constexpr std::string_view flag_source_sql =
    "UPDATE action_sources SET source_removed_at = :at, device_id = :dev\n"
    " WHERE action_id = :action_id AND source_type = :source_type AND source_id = :source_id\n"
    "   AND deleted_at IS NULL";

constexpr auto list_sources_sql = db::sql_concat("SELECT ", s_source_columns,
                                                 " FROM action_sources s WHERE s.action_id = :action_id "
                                                 "AND s.deleted_at IS NULL ORDER BY s.created_at ASC");

PlanActionError source_not_found(SourceKey const& key) {
    // One string carries type, id and action id, in that order, joined by the unit separator 0x1F.
    // Type and id are free text, so a printable separator such as a comma could also occur inside
    // them.
    return plan_action_error(Fault::SourceNotFound, std::string(key.source_type) + '\x1f' +
                                                        std::string(key.source_id) + '\x1f' +
                                                        std::string(key.action_id));
}

// remove and flag: one UPDATE on the live row, stamped with `at` and the device id.
std::expected<void, PlanActionError> change_live_source(db::TenantScopedConn& conn, std::string_view sql,
                                                        SourceKey const& key, int64_t at) {
    if (auto ok = require_live_action(conn, key.action_id); !ok)
        return std::unexpected(ok.error());
    // The device id is fetched before the UPDATE, so a failure here leaves the row unchanged.
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto changed = conn.execute(sql, {{":action_id", key.action_id},
                                            {":source_type", key.source_type},
                                            {":source_id", key.source_id},
                                            {":at", at},
                                            {":dev", *device}});
    if (!changed)
        return std::unexpected(changed.error());
    // The guard has already vouched for the action, so zero rows means that this source is absent
    // or already tombstoned.
    if (*changed == 0)
        return std::unexpected(source_not_found(key));
    return {};
}

} // namespace

std::expected<void, PlanActionError> add_source(db::TenantScopedConn& conn, ActionSource const& source) {
    // size() counts bytes, not characters: "é" in UTF-8 takes two. A label of exactly the maximum
    // length passes.
    if (source.source_label.size() > max_source_label_bytes)
        return std::unexpected(plan_action_error(Fault::SourceLabelTooLong));
    if (source.source_deep_link.size() > max_source_deep_link_bytes)
        return std::unexpected(plan_action_error(Fault::SourceDeepLinkTooLong));
    if (source.source_type.empty() || source.source_id.empty())
        return std::unexpected(plan_action_error(Fault::EmptySourceKey));
    if (auto ok = require_live_action(conn, source.action_id); !ok)
        return std::unexpected(ok.error());
    // 0 stands for "not given", so a record cannot ask for time 0 itself. The value is used only
    // if a row is inserted.
    int64_t const created_at = source.created_at != 0 ? source.created_at : now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());

    // The revive and the insert form one step. An immediate transaction takes SQLite's write lock
    // at the start, so no other connection can add or remove the same source between the two
    // statements.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    // Shared by both statements. :created_at is left out because the revive statement does not
    // name it; it is appended only for the insert.
    db::Params params{{":action_id", source.action_id},
                      {":source_type", source.source_type},
                      {":source_id", source.source_id},
                      {":source_label", source.source_label},
                      {":source_deep_link", source.source_deep_link},
                      {":source_removed_at", source.source_removed_at},
                      {":is_primary", source.is_primary ? 1 : 0},
                      {":dev", *device}};
    auto revived = conn.execute(revive_source_sql, params);
    if (!revived)
        return std::unexpected(revived.error());
    // Zero has two meanings: the source is live, or it was never there. The insert settles which:
    // its conflict clause leaves a live row alone, and otherwise the row is new. Adding the same
    // source twice thus revives 0 and inserts 1, then revives 0 and inserts 0, and both calls
    // succeed.
    if (*revived == 0) {
        params.push_back({":created_at", created_at});
        auto inserted = conn.execute(insert_source_sql, params);
        if (!inserted)
            return std::unexpected(inserted.error());
    }
    // Success is reported only after the commit has gone through, for a call that changed nothing
    // as well.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return {};
}

std::expected<void, PlanActionError> remove_source(db::TenantScopedConn& conn, SourceKey const& key) {
    return change_live_source(conn, remove_source_sql, key, now_ms());
}

// The time comes from the caller here, whereas remove_source stamps the current time.
std::expected<void, PlanActionError> flag_source_removed(db::TenantScopedConn& conn, SourceKey const& key,
                                                         int64_t at) {
    return change_live_source(conn, flag_source_sql, key, at);
}

std::expected<std::vector<ActionSource>, PlanActionError> list_sources_for_action(db::TenantScopedConn& conn,
                                                                                  std::string_view action_id) {
    // Without this check an unknown action would look like one with no sources: both would give an
    // empty list.
    if (auto ok = require_live_action(conn, action_id); !ok)
        return std::unexpected(ok.error());
    auto rows = conn.query(list_sources_sql, {{":action_id", action_id}});
    if (!rows)
        return std::unexpected(rows.error());
    auto sources = map_rows(*rows, map_source_row);
    if (!sources)
        return std::unexpected(sources.error());
    return std::move(*sources);
}

} // namespace varelix::plan_action
