// One SQLite (SQLCipher) connection with its cache of prepared statements, and the
// statement and transaction types built on it. Every failure is an AppError Db carrying the
// SQL library's text, logged here where it happens; values are only ever bound, never
// written into SQL. A connection is used by one thread at a time (opened without SQLite's
// own mutex).
#pragma once

#include "core/app_error.h"
#include "db/bound_rows.h"
#include "db/row.h"
#include "db/value.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace varelix::db {

inline constexpr std::string_view db_target = "varelix_desktop_lib::db";

class Connection;

// The current row of a running query, read in place: nothing is copied and nothing is
// checked, so it lives only during the call that receives it. For reads that turn many
// rows straight into something else (a version's text); other reads take a Row.
class RowView {
public:
    enum class Kind { Null, Integer, Real, Text, Blob };

    [[nodiscard]] Kind kind(int index) const;
    // The column's integer; meaningful only when its kind is Integer.
    [[nodiscard]] int64_t integer(int index) const;
    // The column's bytes; meaningful only when its kind is Text.
    [[nodiscard]] std::string_view text(int index) const;

private:
    friend class Statement;
    explicit RowView(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    sqlite3_stmt* m_stmt;
};

// A prepared statement. A cached one goes back to its connection's cache when it dies
// (reset, bindings cleared); a plain one is finalised. Must not outlive its connection.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(Statement const&) = delete;
    Statement& operator=(Statement const&) = delete;
    ~Statement();

    [[nodiscard]] sqlite3_stmt* handle() const { return m_stmt; }
    [[nodiscard]] std::string_view sql() const { return m_sql; }
    [[nodiscard]] bool has_parameter(std::string_view name) const;

    // A name the statement does not declare is a Db error and binds nothing further.
    [[nodiscard]] std::expected<void, AppError> bind(std::string_view name, Value const& value);
    [[nodiscard]] std::expected<void, AppError> bind_all(Params const& params);
    // The text read by the library where it lies, not copied: it must outlive the run, and
    // a statement given back to the cache (or reset) lets go of it.
    [[nodiscard]] std::expected<void, AppError> bind(TextInPlace param);
    // Rows for the statement's `bound_rows(:name)`, read where they lie (see BoundRows).
    [[nodiscard]] std::expected<void, AppError> bind(RowsInPlace param);
    // ?1..?n: the number of values must equal the statement's parameter count.
    [[nodiscard]] std::expected<void, AppError> bind_positional(std::span<Value const> values);
    // The same, each value read by the library where it lies (see ValueInPlace).
    [[nodiscard]] std::expected<void, AppError> bind_positional_in_place(std::span<ValueInPlace const> values);

    // Runs to completion and answers the number of rows changed; a statement that yields
    // a row is an error (it is a query).
    [[nodiscard]] std::expected<int64_t, AppError> execute();
    [[nodiscard]] std::expected<std::vector<Row>, AppError> query_all();
    // Stops early when on_row answers false.
    [[nodiscard]] std::expected<void, AppError> query_each(std::function<bool(Row const&)> const& on_row);
    [[nodiscard]] std::expected<void, AppError> query_each_view(std::function<bool(RowView const&)> const& on_row);

    // Clears the bindings and rewinds, ready for another run.
    void reset();

private:
    friend class Connection;
    Statement(Connection* connection, sqlite3_stmt* stmt, std::string sql, bool cached)
        : m_connection(connection), m_stmt(stmt), m_sql(std::move(sql)), m_cached(cached) {}
    [[nodiscard]] AppError fail(int code) const;
    template <typename V>
    [[nodiscard]] std::expected<void, AppError> bind_positions(std::span<V const> values);
    // Binds through `bind_at(index)` the parameter of that name, answering the library's code.
    template <typename BindAt>
    [[nodiscard]] std::expected<void, AppError> bind_named(std::string_view name, BindAt bind_at);
    [[nodiscard]] std::shared_ptr<std::vector<std::string> const> column_names() const;
    [[nodiscard]] Row read_row(std::shared_ptr<std::vector<std::string> const> const& columns) const;
    void release();

    Connection* m_connection = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
    bool m_cached = false;
};

enum class TransactionKind { Deferred, Immediate };

// BEGIN … COMMIT; dropped without commit() it rolls back.
class Transaction {
public:
    Transaction(Transaction&& other) noexcept : m_connection(std::exchange(other.m_connection, nullptr)) {}
    Transaction& operator=(Transaction&&) = delete;
    Transaction(Transaction const&) = delete;
    ~Transaction();

    [[nodiscard]] std::expected<void, AppError> commit();
    [[nodiscard]] std::expected<void, AppError> rollback();

private:
    friend class Connection;
    explicit Transaction(Connection* connection) : m_connection(connection) {}
    Connection* m_connection;
};

enum class OpenMode { CreateIfMissing, MustExist };

class Connection {
public:
    static constexpr size_t statement_cache_capacity = 16;

    // Read-write, URI names allowed, no SQLite mutex; creates the file only in
    // CreateIfMissing mode. A bad path or an open failure is Db with the library's text.
    [[nodiscard]] static std::expected<std::unique_ptr<Connection>, AppError> open(std::filesystem::path const& path,
                                                                                   OpenMode mode);
    ~Connection();
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    [[nodiscard]] sqlite3* handle() const { return m_db; }

    // Several statements, comments allowed; rows answered by them are ignored.
    [[nodiscard]] std::expected<void, AppError> execute_batch(std::string_view sql);
    // A fresh statement, finalised when the Statement dies.
    [[nodiscard]] std::expected<Statement, AppError> prepare(std::string_view sql);
    // Taken from (and given back to) this connection's cache of 16 statements.
    [[nodiscard]] std::expected<Statement, AppError> prepare_cached(std::string_view sql);

    // Named parameters through the statement cache.
    [[nodiscard]] std::expected<int64_t, AppError> execute(std::string_view sql, Params const& params = {});
    [[nodiscard]] std::expected<std::vector<Row>, AppError> query(std::string_view sql, Params const& params = {});
    // No row is Db "Query returned no rows".
    [[nodiscard]] std::expected<Row, AppError> query_one(std::string_view sql, Params const& params = {});
    [[nodiscard]] std::expected<std::optional<Row>, AppError> query_optional(std::string_view sql,
                                                                             Params const& params = {});
    // Positional ?1..?n, the count of values must match exactly.
    [[nodiscard]] std::expected<int64_t, AppError> execute_positional(std::string_view sql,
                                                                      std::span<Value const> values);

    [[nodiscard]] std::expected<Transaction, AppError> begin(TransactionKind kind = TransactionKind::Deferred);
    [[nodiscard]] bool in_transaction() const;

    [[nodiscard]] int64_t last_insert_rowid() const;
    // The library's text of the last failure on this connection.
    [[nodiscard]] std::string last_error_text() const;

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    friend class Statement;
    void give_back(std::string sql, sqlite3_stmt* stmt);

    sqlite3* m_db;
    // Most recently used first.
    std::list<std::pair<std::string, sqlite3_stmt*>> m_cache;
};

// Db with the library's text, logged with the statement that failed (never its values).
[[nodiscard]] AppError db_err(sqlite3* db, int code, std::string_view sql);

} // namespace varelix::db
