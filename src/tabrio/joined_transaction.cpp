// Joinable transactions (see joined_transaction.h).
#include "tabrio/joined_transaction.h"

namespace varelix::tabrio {

// With a transaction already open, the scope holds no transaction of its own, and that emptiness
// is what later turns commit into a no-op and leaves rollback to the owner.
std::expected<JoinedTransaction, AppError> JoinedTransaction::open(db::TenantScopedConn& conn, db::TransactionKind kind) {
    if (conn.connection().in_transaction())
        return JoinedTransaction(std::nullopt);
    auto begun = conn.transaction(kind);
    if (!begun)
        return std::unexpected(begun.error());
    return JoinedTransaction(std::move(*begun));
}

std::expected<void, AppError> JoinedTransaction::commit() {
    if (!m_own)
        return {};
    return m_own->commit();
}

} // namespace varelix::tabrio
