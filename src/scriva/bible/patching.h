// How a patch merges with a stored bible row: a member that may clear a nullable column,
// and the read–merge–write that entities, narrative times and facts share.
#pragma once

#include "core/app_error.h"
#include "core/change.h"
#include "core/time.h"
#include "db/tenant.h"
#include "scriva/bible/text_rules.h"
#include "scriva/scriva_error.h"

#include <expected>
#include <optional>
#include <string>

namespace varelix::scriva::bible {

// The value a Set carries; nothing for Leave and Clear.
template <typename T>
[[nodiscard]] std::optional<T> set_value(Change<T> const& change) {
    return change.sets() ? std::optional<T>(change.value) : std::nullopt;
}

// Leave keeps the stored value, Clear empties it, Set replaces it.
template <typename T>
[[nodiscard]] std::optional<T> merged(Change<T> const& change, std::optional<T> const& stored) {
    return change.leaves() ? stored : set_value(change);
}

// Patches the row `id` of the session's tenant, whose patch was checked already.
// `read(conn, id)` gives the stored row or nothing; `merge(row)` applies the patch to it;
// `write(row, device)` stores it and gives the number of rows changed. An empty patch only
// reads the row. Otherwise the read, the merge and the write run under one write lock, so a
// concurrent edit is never overwritten with values read before it; `updated_at` is stamped
// between the merge and the write. NotFound (with the id) when no row of the tenant has it.
template <typename Row, typename Read, typename Merge, typename Write>
[[nodiscard]] std::expected<Row, CommandError> patch_row(db::TenantScopedConn& conn, std::string const& id,
                                                         bool patch_is_empty, Read read, Merge merge, Write write) {
    auto read_stored = [&]() -> std::expected<Row, CommandError> {
        std::expected<std::optional<Row>, CommandError> stored = read(conn, id);
        if (!stored)
            return failed(stored.error());
        if (!*stored)
            return failed(scriva_error(ScrivaError::NotFound, id));
        return std::move(**stored);
    };
    if (patch_is_empty)
        return read_stored();
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return failed(transaction.error());
    auto row = read_stored();
    if (!row)
        return row;
    merge(*row);
    row->updated_at = now_ms();
    auto device = conn.device_id();
    if (!device)
        return failed(device.error());
    std::expected<int64_t, AppError> changed = write(*row, *device);
    if (!changed)
        return failed(changed.error());
    if (*changed == 0)
        return failed(scriva_error(ScrivaError::NotFound, id));
    if (auto committed = transaction->commit(); !committed)
        return failed(committed.error());
    return row;
}

} // namespace varelix::scriva::bible
