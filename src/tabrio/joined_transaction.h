// A transaction that joins the caller's when one is already open on the connection.
// The store's own multi-statement writes and the version build use it, so that a larger piece of work (a workbook
// made from a template, a duplicate, a restore) can run them inside one transaction of its
// own and stay all or nothing.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"
#include "db/tenant.h"

#include <expected>
#include <optional>

namespace varelix::tabrio {

class JoinedTransaction {
public:
    // Begins a transaction of that kind, or joins the open one (the kind is then the
    // caller's).
    [[nodiscard]] static std::expected<JoinedTransaction, AppError> open(
        db::TenantScopedConn& conn, db::TransactionKind kind = db::TransactionKind::Deferred);

    // Commits a transaction this scope began; a joined one is left to its owner. Dropped
    // without commit, a scope that began its transaction rolls it back.
    [[nodiscard]] std::expected<void, AppError> commit();

private:
    explicit JoinedTransaction(std::optional<db::Transaction> own) : m_own(std::move(own)) {}
    std::optional<db::Transaction> m_own;
};

} // namespace varelix::tabrio
