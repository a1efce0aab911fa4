// Action tags.
#include "plan_action/tags.h"

#include "core/time.h"
#include "plan_action/action_rules.h"
#include "plan_action/actions.h"
#include "plan_action/rows.h"

namespace varelix::plan_action {

namespace {

// Keeps the labels of actions as rows with a tombstone in deleted_at. add_tag tries to revive a
// tombstone and inserts only if there was none; remove_tag sets the tombstone and reports a label
// that is not live. Both listings run through labels, which reads column 0 of each row. The
// per-action statements hold no tenant condition and depend on require_live_action running first,
// while list_all_tags filters by tenant in its own SQL.
constexpr std::string_view list_tags_sql =
    "SELECT tag FROM action_tags WHERE action_id = :action_id AND deleted_at IS NULL ORDER BY tag ASC";

constexpr std::string_view revive_tag_sql =
    "UPDATE action_tags SET deleted_at = NULL WHERE action_id = :action_id AND tag = :tag AND deleted_at IS NOT NULL";

// OR IGNORE covers the case the revive cannot tell apart: for a label that is already live the
// revive changes 0 rows, and this insert then meets the existing row and leaves it.
constexpr std::string_view insert_tag_sql =
    "INSERT OR IGNORE INTO action_tags (action_id, tag, deleted_at) VALUES (:action_id, :tag, NULL)";

// Only a live row matches, so removing a label twice keeps the first tombstone time and reports
// the second call as not found.
constexpr std::string_view remove_tag_sql =
    "UPDATE action_tags SET deleted_at = :now WHERE action_id = :action_id AND tag = :tag AND deleted_at IS NULL";

// DISTINCT folds a label used on several actions into one entry: "urgent" on three actions is
// listed once.
constexpr std::string_view list_all_tags_sql =
    "SELECT DISTINCT t.tag FROM action_tags t JOIN actions a ON a.id = t.action_id\n"
    " WHERE a.tenant_id = :thex AND a.deleted_at IS NULL AND t.deleted_at IS NULL ORDER BY t.tag ASC";

std::expected<std::vector<std::string>, PlanActionError> labels(db::TenantScopedConn& conn, std::string_view sql,
                                                                db::Params const& params) {
    auto rows = conn.query(sql, params);
    if (!rows)
        return std::unexpected(rows.error());
    // The lambda passes on the expected that get returns, which is the form map_rows needs to stop
    // at the first unreadable row.
    auto tags = map_rows(*rows, [](db::Row const& row) { return row.get<std::string>(0); });
    if (!tags)
        return std::unexpected(tags.error());
    return std::move(*tags);
}

} // namespace

std::expected<std::vector<std::string>, PlanActionError> list_tags_for_action(db::TenantScopedConn& conn,
                                                                              std::string_view action_id) {
    if (auto ok = require_live_action(conn, action_id); !ok)
        return std::unexpected(ok.error());
    return labels(conn, list_tags_sql, {{":action_id", action_id}});
}

std::expected<void, PlanActionError> add_tag(db::TenantScopedConn& conn, std::string_view action_id,
                                             std::string_view tag) {
    // Both statements below use the checked label, not the raw argument, so revive and insert look
    // for the same text.
    auto label = checked_tag(tag);
    if (!label)
        return std::unexpected(label.error());
    if (auto ok = require_live_action(conn, action_id); !ok)
        return std::unexpected(ok.error());
    db::Params const params{{":action_id", action_id}, {":tag", *label}};
    auto revived = conn.execute(revive_tag_sql, params);
    if (!revived)
        return std::unexpected(revived.error());
    // A revived row is complete again, so the insert is needed only when nothing was revived.
    if (*revived > 0)
        return {};
    auto inserted = conn.execute(insert_tag_sql, params);
    if (!inserted)
        return std::unexpected(inserted.error());
    return {};
}

std::expected<void, PlanActionError> remove_tag(db::TenantScopedConn& conn, std::string_view action_id,
                                                std::string_view tag) {
    if (auto ok = require_live_action(conn, action_id); !ok)
        return std::unexpected(ok.error());
    auto removed = conn.execute(remove_tag_sql, {{":action_id", action_id}, {":tag", tag}, {":now", now_ms()}});
    if (!removed)
        return std::unexpected(removed.error());
    // The tag was matched as sent: if "urgent" is stored, removing " urgent " changes no row and
    // ends here. The error detail holds tag and action id, joined by 0x1F.
    if (*removed == 0)
        return std::unexpected(plan_action_error(Fault::TagNotFound, std::string(tag) + '\x1f' + std::string(action_id)));
    return {};
}

// No single action is named, so there is no guard to call; the join on live actions takes its
// place, and a tenant without labels gets an empty list.
std::expected<std::vector<std::string>, PlanActionError> list_all_tags(db::TenantScopedConn& conn) {
    return labels(conn, list_all_tags_sql, {});
}

} // namespace varelix::plan_action
