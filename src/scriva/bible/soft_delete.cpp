// Moving one bible row to the trash.
#include "scriva/bible/soft_delete.h"

#include "core/time.h"
#include "scriva/bible/text_rules.h"
#include "scriva/scriva_error.h"

namespace varelix::scriva::bible {

// Refuses an empty id before the connection is used, then runs the caller's statement with the id,
// the time and the device id bound, and judges the outcome by the number of changed rows.
std::expected<void, CommandError> soft_delete_row(db::TenantScopedConn& conn, std::string_view trash_sql,
                                                  std::string const& id) {
    if (id.empty())
        return failed(scriva_error(ScrivaError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return failed(device.error());
    auto changed = conn.execute(trash_sql, {{":id", id}, {":now", now_ms()}, {":dev", *device}});
    if (!changed)
        return failed(changed.error());
    // The statement itself succeeds when it matches nothing, so only this count reveals a missing
    // row.
    if (*changed == 0)
        return failed(scriva_error(ScrivaError::NotFound, id));
    return {};
}

} // namespace varelix::scriva::bible
