// Tenant-scoped connections (see tenant.h).
#include "db/tenant.h"

#include "db/installation.h"
#include "logfile/log.h"

namespace varelix::db {

// Runs SQL on a pooled connection and binds the session's tenant into the statements that name it.
// tenant_scoped_conn takes a connection from the context's pool and pairs it with the tenant id.
// From there the queries and the plain execute go through prepare_bound, which prepares the
// statement and calls bind_with_tenant; the executes with a value in place go through
// execute_with, which binds that value first. query_one rests on query_optional, and that on
// query_each. An error at one step is returned before the next, so a statement whose binding
// failed is not run.
std::expected<void, AppError> bind_with_tenant(Statement& statement, Uuid const& tenant_id, Params const& params) {
    auto bound = statement.bind_all(params);
    if (!bound)
        return bound;
    // Last, so the session's tenant wins over anything the caller passed.
    if (statement.has_parameter(":tenant")) {
        auto tenant = statement.bind(":tenant", Value(tenant_id));
        if (!tenant)
            return tenant;
    }
    // Tested apart from `:tenant`, because a statement may name both, either or neither. The two
    // forms are not interchangeable: SQLite never finds a blob equal to a text, so a statement
    // must name the form its column stores.
    if (statement.has_parameter(":thex")) {
        auto hex = statement.bind(":thex", Value(to_hex(tenant_id)));
        if (!hex)
            return hex;
    }
    return {};
}

std::expected<TenantScopedConn, AppError> tenant_scoped_conn(TenantContext const& context) {
    // An empty pool handle is answered as an error here, before the next step calls through it.
    if (!context.pool)
        return std::unexpected(AppError::internal("tenant context without a pool"));
    auto connection = context.pool->get();
    if (!connection)
        return std::unexpected(connection.error());
    // The tenant id is copied in, so the connection keeps its tenant even if the context it came
    // from is replaced meanwhile.
    return TenantScopedConn(std::move(*connection), context.tenant_id);
}

std::expected<std::string, AppError> TenantScopedConn::device_id() {
    if (m_device_id)
        return *m_device_id;
    auto id = ensure_installation_id(*m_connection);
    if (!id)
        return std::unexpected(id.error());
    m_device_id = to_hex(*id);
    return *m_device_id;
}

std::expected<Statement, AppError> TenantScopedConn::prepare_bound(std::string_view sql, Params const& params) {
    auto statement = m_connection->prepare_cached(sql);
    if (!statement)
        return statement;
    auto bound = bind_with_tenant(*statement, m_tenant_id, params);
    if (!bound)
        return std::unexpected(bound.error());
    return statement;
}

std::expected<int64_t, AppError> TenantScopedConn::execute(std::string_view sql, Params const& params) {
    auto statement = prepare_bound(sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    return statement->execute();
}

// The template can be defined in this source file because the two overloads that use it stand just
// below and instantiate it here.
template <typename InPlace>
std::expected<int64_t, AppError> TenantScopedConn::execute_with(std::string_view sql, Params const& params,
                                                               InPlace const& in_place) {
    auto statement = m_connection->prepare_cached(sql);
    if (!statement)
        return std::unexpected(statement.error());
    // Before the tenant, which is bound last whatever the caller names.
    if (auto bound = statement->bind(in_place); !bound)
        return std::unexpected(bound.error());
    if (auto bound = bind_with_tenant(*statement, m_tenant_id, params); !bound)
        return std::unexpected(bound.error());
    return statement->execute();
}

std::expected<int64_t, AppError> TenantScopedConn::execute(std::string_view sql, Params const& params,
                                                          TextInPlace text) {
    return execute_with(sql, params, text);
}

std::expected<int64_t, AppError> TenantScopedConn::execute(std::string_view sql, Params const& params,
                                                          RowsInPlace rows) {
    return execute_with(sql, params, rows);
}

std::expected<std::vector<Row>, AppError> TenantScopedConn::query(std::string_view sql, Params const& params) {
    auto statement = prepare_bound(sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    return statement->query_all();
}

std::expected<void, AppError> TenantScopedConn::query_each(std::string_view sql, Params const& params,
                                                           std::function<bool(Row const&)> const& on_row) {
    auto statement = prepare_bound(sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    return statement->query_each(on_row);
}

std::expected<void, AppError> TenantScopedConn::query_each_view(std::string_view sql, Params const& params,
                                                                std::function<bool(RowView const&)> const& on_row) {
    auto statement = prepare_bound(sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    return statement->query_each_view(on_row);
}

std::expected<std::optional<Row>, AppError> TenantScopedConn::query_optional(std::string_view sql,
                                                                             Params const& params) {
    std::optional<Row> first;
    auto done = query_each(sql, params, [&](Row const& row) {
        // The row is only lent by reference, so it is copied out. Answering false ends the stream:
        // of three matching rows the first is kept, and which one that is depends on the
        // statement's ORDER BY.
        first = row;
        return false;
    });
    // Only a failed query ends here; a query without rows leaves `first` empty and counts as
    // success.
    if (!done)
        return std::unexpected(done.error());
    return first;
}

std::expected<Row, AppError> TenantScopedConn::query_one(std::string_view sql, Params const& params) {
    auto row = query_optional(sql, params);
    if (!row)
        return std::unexpected(row.error());
    // Two layers: `!row` above was a query that failed, `!*row` is one that ran and found nothing.
    if (!*row) {
        log::error(db_target, "Query returned no rows — {}", sql.substr(0, 120));
        return std::unexpected(AppError::db("Query returned no rows"));
    }
    return std::move(**row);
}

} // namespace varelix::db
