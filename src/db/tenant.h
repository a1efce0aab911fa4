// The tenant of the open session and the pooled connection bound to it. Every statement
// run through a TenantScopedConn gets the session's tenant bound by the connection itself,
// after the caller's values, so no caller can choose another tenant: `:tenant` receives the
// 16-byte id (tables of the first nine migrations) and `:thex` its 32 lower-case hex digits
// (the STRICT tables with text ids).
#pragma once

#include "core/app_error.h"
#include "core/ids.h"
#include "db/connection.h"
#include "db/pool.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::db {

struct TenantContext {
    PoolHandle pool;
    Uuid tenant_id{};
};

// Binds the caller's values, then the tenant under `:tenant` and `:thex` when the
// statement declares them; a caller's own value for either name is overwritten. A name the
// statement lacks fails with Db before anything runs.
[[nodiscard]] std::expected<void, AppError> bind_with_tenant(Statement& statement, Uuid const& tenant_id,
                                                             Params const& params);

// One pooled connection lent to one command for its blocking work; used by one thread at a
// time and returned to the pool when dropped.
class TenantScopedConn {
public:
    TenantScopedConn(PooledConnection connection, Uuid tenant_id)
        : m_connection(std::move(connection)), m_tenant_id(tenant_id) {}

    [[nodiscard]] Uuid const& tenant_id() const { return m_tenant_id; }
    // 32 lower-case hex digits.
    [[nodiscard]] std::string tenant_hex() const { return to_hex(m_tenant_id); }
    // The installation id in 32 lower-case hex digits, read (or created) once per
    // TenantScopedConn; a failure is answered and nothing is cached.
    [[nodiscard]] std::expected<std::string, AppError> device_id();

    // Rows changed; a statement that yields a row is an error.
    [[nodiscard]] std::expected<int64_t, AppError> execute(std::string_view sql, Params const& params = {});
    // The same with one more text bound where it lies.
    [[nodiscard]] std::expected<int64_t, AppError> execute(std::string_view sql, Params const& params,
                                                           TextInPlace text);
    // The same with rows for the statement's `bound_rows(<name>)`, read where they lie.
    [[nodiscard]] std::expected<int64_t, AppError> execute(std::string_view sql, Params const& params,
                                                           RowsInPlace rows);
    [[nodiscard]] std::expected<std::vector<Row>, AppError> query(std::string_view sql, Params const& params = {});
    // No row is Db "Query returned no rows".
    [[nodiscard]] std::expected<Row, AppError> query_one(std::string_view sql, Params const& params = {});
    [[nodiscard]] std::expected<std::optional<Row>, AppError> query_optional(std::string_view sql,
                                                                             Params const& params = {});
    // Streams rows without keeping them; stops when on_row answers false.
    [[nodiscard]] std::expected<void, AppError> query_each(std::string_view sql, Params const& params,
                                                           std::function<bool(Row const&)> const& on_row);
    // The same, each row seen in place (RowView) rather than copied.
    [[nodiscard]] std::expected<void, AppError> query_each_view(std::string_view sql, Params const& params,
                                                                std::function<bool(RowView const&)> const& on_row);

    [[nodiscard]] std::expected<Transaction, AppError> transaction(TransactionKind kind = TransactionKind::Deferred) {
        return m_connection->begin(kind);
    }

    // The plain connection, for statements that take no tenant (app_settings, PRAGMAs).
    [[nodiscard]] Connection& connection() { return *m_connection; }
    // The pool that lent the connection.
    [[nodiscard]] ConnectionPool& pool() const { return m_connection.pool(); }

private:
    [[nodiscard]] std::expected<Statement, AppError> prepare_bound(std::string_view sql, Params const& params);
    // Binds one value in place (TextInPlace, RowsInPlace), then the caller's and the tenant.
    template <typename InPlace>
    [[nodiscard]] std::expected<int64_t, AppError> execute_with(std::string_view sql, Params const& params,
                                                                InPlace const& in_place);

    PooledConnection m_connection;
    Uuid m_tenant_id;
    std::optional<std::string> m_device_id;
};

// A connection from the context's pool within the pool's time-out; Db with the pool's text.
[[nodiscard]] std::expected<TenantScopedConn, AppError> tenant_scoped_conn(TenantContext const& context);

} // namespace varelix::db
