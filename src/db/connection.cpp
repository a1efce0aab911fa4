// SQLite connection, statements and transactions (see connection.h).
#include "db/connection.h"
#include "db/page_random.h"
#include "db/record_blocks.h"

#include "logfile/log.h"

#include <sqlite3.h>

#include <utility>

namespace varelix::db {

namespace {

// The first line of a statement, short enough for a log line.
std::string sql_head(std::string_view sql) {
    // Leading blanks are skipped first, since a raw string literal often opens with a line break
    // and its first line would be empty.
    size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    sql.remove_prefix(start);
    std::string head(sql.substr(0, sql.find('\n')));
    // The result stays within 120 bytes: a first line of 200 is cut to 117 plus the three dots.
    if (head.size() > 120)
        head = head.substr(0, 117) + "...";
    return head;
}

AppError logged_db_error(std::string text, std::string_view sql) {
    log::error(db_target, "{} — {}", text, sql_head(sql));
    return AppError::db(std::move(text));
}

} // namespace

// The numbers follow the order of the alternatives in Value's variant; reordering them there would
// make these names wrong without a compile error.
char const* type_name(Value const& value) {
    switch (value.storage().index()) {
    case 0: return "Null";
    case 1: return "Integer";
    case 2: return "Real";
    case 3: return "Text";
    default: return "Blob";
    }
}

// Call this right after the failing call, because the connection's message is replaced by later
// ones. A null handle, which a failed open can leave, has no message, so the text then comes from
// the code alone.
AppError db_err(sqlite3* db, int code, std::string_view sql) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    log::error(db_target, "{} (code {}) — {}", text, code, sql_head(sql));
    return AppError::db(std::move(text));
}

// ---- Row -------------------------------------------------------------------

std::expected<size_t, AppError> Row::index_of(std::string_view name) const {
    // A linear search by exact, case-sensitive name; when two columns share a name, the first one
    // wins.
    for (size_t i = 0; i < m_columns->size(); ++i)
        if ((*m_columns)[i] == name)
            return i;
    return std::unexpected(AppError::db("Invalid column name: " + std::string(name)));
}

// The pointer leads into the row's own storage, so it must not be used after the row is gone.
std::expected<Value const*, AppError> Row::value(size_t index) const {
    if (index >= m_values.size())
        return std::unexpected(AppError::db("Invalid column index: " + std::to_string(index)));
    return &m_values[index];
}

AppError Row::type_error(size_t index, Value const& found) const {
    return AppError::db(
        fmt::format("Invalid column type {} at index: {}, name: {}", type_name(found), index, (*m_columns)[index]));
}

AppError Row::blob_size_error(size_t index, size_t expected, size_t found) const {
    return AppError::db(fmt::format("Invalid blob size at index: {}, name: {}: expected {} bytes, found {}", index,
                                    (*m_columns)[index], expected, found));
}

// ---- Statement -------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_sql(std::move(other.m_sql)), m_cached(other.m_cached) {}

// The statement held so far is released first, or it would be lost. The source is left with a null
// m_stmt, which makes its own release do nothing.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        m_connection = std::exchange(other.m_connection, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
        m_cached = other.m_cached;
    }
    return *this;
}

Statement::~Statement() { release(); }

// A cached statement goes back to its connection for reuse, another is finalized. Since give_back
// runs on the connection, a cached Statement must be destroyed before its Connection.
void Statement::release() {
    if (!m_stmt)
        return;
    if (m_cached && m_connection) {
        // The reset ends any read still open, which could otherwise hold its lock while the
        // statement lies in the cache. Clearing the bindings drops pointers to memory that callers
        // bound in place and may free.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_connection->give_back(std::move(m_sql), m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
}

AppError Statement::fail(int code) const { return db_err(sqlite3_db_handle(m_stmt), code, m_sql); }

bool Statement::has_parameter(std::string_view name) const {
    // The library compares the name with its prefix, so it must be given as written in the SQL,
    // such as :id. The copy supplies the terminating NUL that a string_view lacks.
    return sqlite3_bind_parameter_index(m_stmt, std::string(name).c_str()) > 0;
}

namespace {

// Binds one value of either kind; `lifetime` tells the library whether to copy texts and
// bytes (SQLITE_TRANSIENT) or read them where they lie (SQLITE_STATIC).
struct Binder {
    sqlite3_stmt* stmt;
    int index;
    sqlite3_destructor_type lifetime;
    int operator()(std::monostate) const { return sqlite3_bind_null(stmt, index); }
    int operator()(int64_t n) const { return sqlite3_bind_int64(stmt, index, n); }
    int operator()(double d) const { return sqlite3_bind_double(stmt, index, d); }
    int operator()(std::string_view s) const {
        return sqlite3_bind_text64(stmt, index, s.data(), s.size(), lifetime, SQLITE_UTF8);
    }
    int operator()(std::span<uint8_t const> b) const {
        // A null pointer would bind NULL; an empty blob must stay an empty blob.
        if (b.empty())
            return sqlite3_bind_zeroblob(stmt, index, 0);
        return sqlite3_bind_blob64(stmt, index, b.data(), b.size(), lifetime);
    }
};

// An owned Value may die before the statement runs, so the library copies it.
int bind_value(sqlite3_stmt* stmt, int index, Value const& value) {
    return std::visit(Binder{stmt, index, SQLITE_TRANSIENT}, value.storage());
}

// Nothing is copied here: the memory behind the value must stay valid and unchanged until the
// statement has run or its bindings are cleared.
int bind_value(sqlite3_stmt* stmt, int index, ValueInPlace const& value) {
    return std::visit(Binder{stmt, index, SQLITE_STATIC}, value.storage());
}

} // namespace

// The common part of the named binds: it turns the name into an index, lets `bind_at` do the
// binding and reports either failure. Parameter indexes start at 1, so 0 means that the statement
// has no such name.
template <typename BindAt>
std::expected<void, AppError> Statement::bind_named(std::string_view name, BindAt bind_at) {
    int index = sqlite3_bind_parameter_index(m_stmt, std::string(name).c_str());
    if (index == 0)
        return std::unexpected(logged_db_error("Invalid parameter name: " + std::string(name), m_sql));
    int code = bind_at(index);
    if (code != SQLITE_OK)
        return std::unexpected(fail(code));
    return {};
}

std::expected<void, AppError> Statement::bind(std::string_view name, Value const& value) {
    return bind_named(name, [&](int index) { return bind_value(m_stmt, index, value); });
}

std::expected<void, AppError> Statement::bind(TextInPlace param) {
    return bind_named(param.name, [&](int index) {
        // SQLITE_STATIC means the text is read where it lies, so it must outlive the run.
        return sqlite3_bind_text64(m_stmt, index, param.text.data(), param.text.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
}

std::expected<void, AppError> Statement::bind(RowsInPlace param) {
    return bind_named(param.name, [&](int index) { return bind_bound_rows(m_stmt, index, param.rows); });
}

// Stops at the first failure, leaving the earlier parameters bound. A parameter that the list does
// not name is not reported; it keeps its value, which is NULL on a fresh or cleared statement.
std::expected<void, AppError> Statement::bind_all(Params const& params) {
    for (auto const& param : params) {
        auto bound = bind(param.name, param.value);
        if (!bound)
            return bound;
    }
    return {};
}

template <typename V>
std::expected<void, AppError> Statement::bind_positions(std::span<V const> values) {
    // The count must match exactly, because an unbound parameter would silently read as NULL. Two
    // values for three question marks give "Got 2, needed 3".
    int needed = sqlite3_bind_parameter_count(m_stmt);
    if (static_cast<size_t>(needed) != values.size())
        return std::unexpected(logged_db_error(
            fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", values.size(), needed),
            m_sql));
    for (size_t i = 0; i < values.size(); ++i) {
        // Positions count from 1, so values[0] goes to parameter 1.
        int code = bind_value(m_stmt, static_cast<int>(i + 1), values[i]);
        if (code != SQLITE_OK)
            return std::unexpected(fail(code));
    }
    return {};
}

std::expected<void, AppError> Statement::bind_positional(std::span<Value const> values) {
    return bind_positions(values);
}

std::expected<void, AppError> Statement::bind_positional_in_place(std::span<ValueInPlace const> values) {
    return bind_positions(values);
}

void Statement::reset() {
    // A library reset alone keeps the bindings, so they are cleared separately.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// Runs a statement that yields no rows. Each path resets it afterwards but keeps its bindings, so
// it can be run again with the same values.
std::expected<int64_t, AppError> Statement::execute() {
    int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW) {
        sqlite3_reset(m_stmt);
        return std::unexpected(logged_db_error("Execute returned results - did you mean to call query?", m_sql));
    }
    if (code != SQLITE_DONE) {
        // The error text is taken before the reset, while the connection's message still belongs
        // to this step.
        auto error = fail(code);
        sqlite3_reset(m_stmt);
        return std::unexpected(error);
    }
    sqlite3_reset(m_stmt);
    // Counts the rows changed directly by the connection's latest INSERT, UPDATE or DELETE,
    // without those changed by triggers or foreign key actions.
    return static_cast<int64_t>(sqlite3_changes64(sqlite3_db_handle(m_stmt)));
}

// Returned as a shared list so that the rows of one query refer to the same names instead of each
// carrying a copy.
std::shared_ptr<std::vector<std::string> const> Statement::column_names() const {
    auto names = std::make_shared<std::vector<std::string>>();
    int count = sqlite3_column_count(m_stmt);
    names->reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char const* name = sqlite3_column_name(m_stmt, i);
        names->emplace_back(name ? name : "");
    }
    return names;
}

// Copies the current row into owned values, so the Row stays usable after the next step or the
// reset.
Row Statement::read_row(std::shared_ptr<std::vector<std::string> const> const& columns) const {
    std::vector<Value> values;
    values.reserve(columns->size());
    for (int i = 0; i < static_cast<int>(columns->size()); ++i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER: values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(m_stmt, i))); break;
        case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(m_stmt, i)); break;
        case SQLITE_TEXT: {
            // The text is fetched before its length, because fetching may convert the encoding and
            // so change the byte count. Taking the length explicitly also keeps NUL bytes inside
            // the text.
            auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt, i));
            values.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))));
            break;
        }
        case SQLITE_BLOB: {
            // The library answers a null pointer for a blob of zero length, which must become an
            // empty Blob and not a NULL value.
            auto const* bytes = static_cast<uint8_t const*>(sqlite3_column_blob(m_stmt, i));
            auto size = static_cast<size_t>(sqlite3_column_bytes(m_stmt, i));
            values.emplace_back(bytes ? Blob(bytes, bytes + size) : Blob{});
            break;
        }
        default: values.emplace_back(nullptr); break;
        }
    }
    return Row(columns, std::move(values));
}

// Built on query_each_view, with each row copied out before the callback sees it. A callback that
// needs only a glance at the columns avoids that copy by using the view directly.
std::expected<void, AppError> Statement::query_each(std::function<bool(Row const&)> const& on_row) {
    auto columns = column_names();
    return query_each_view([&](RowView const&) { return on_row(read_row(columns)); });
}

// Steps until the rows end, an error occurs or the callback answers false; stopping early counts
// as success. The same RowView serves each step, so what it hands out must be copied to be kept.
std::expected<void, AppError> Statement::query_each_view(std::function<bool(RowView const&)> const& on_row) {
    RowView const row(m_stmt);
    for (;;) {
        int code = sqlite3_step(m_stmt);
        if (code == SQLITE_DONE)
            break;
        if (code != SQLITE_ROW) {
            auto error = fail(code);
            sqlite3_reset(m_stmt);
            return std::unexpected(error);
        }
        if (!on_row(row))
            break;
    }
    // Without the reset, a scan stopped early would stay open and keep its read lock.
    sqlite3_reset(m_stmt);
    return {};
}

// Ask for the kind before reading the column as text: the library may convert the value in place,
// and its reported type is undefined after that.
RowView::Kind RowView::kind(int index) const {
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_TEXT: return Kind::Text;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Null;
    }
}

int64_t RowView::integer(int index) const { return static_cast<int64_t>(sqlite3_column_int64(m_stmt, index)); }

// The view points into the library's buffer and ends with the next step, reset or finalize. An
// integer column is converted, so 42 reads as "42", and NULL gives an empty view, which only kind
// can tell from an empty text.
std::string_view RowView::text(int index) const {
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt, index));
    if (!text)
        return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, index))};
}

// When a later step fails, the rows read so far are dropped and only the error is returned.
std::expected<std::vector<Row>, AppError> Statement::query_all() {
    std::vector<Row> rows;
    auto done = query_each([&](Row const& row) {
        rows.push_back(row);
        return true;
    });
    if (!done)
        return std::unexpected(done.error());
    return rows;
}

// ---- Transaction -----------------------------------------------------------

Transaction::~Transaction() {
    // SQLite ends a transaction by itself on some errors, such as a full disk, and a ROLLBACK
    // would then fail; hence the question first. After a successful commit m_connection is null
    // and nothing happens here.
    if (m_connection && m_connection->in_transaction())
        (void)m_connection->execute_batch("ROLLBACK");
}

std::expected<void, AppError> Transaction::commit() {
    if (!m_connection)
        return std::unexpected(AppError::db("transaction already finished"));
    auto done = m_connection->execute_batch("COMMIT");
    if (!done)
        return done; // still open: the destructor rolls it back
    m_connection = nullptr;
    return {};
}

std::expected<void, AppError> Transaction::rollback() {
    if (!m_connection)
        return std::unexpected(AppError::db("transaction already finished"));
    auto done = m_connection->execute_batch("ROLLBACK");
    // Cleared whatever the outcome, so the destructor does not issue a second ROLLBACK and a
    // further call reports the transaction as finished.
    m_connection = nullptr;
    return done;
}

// ---- Connection ------------------------------------------------------------

namespace {

// Once per process, before the library starts: counting its memory use takes a
// process-wide lock around every allocation, and the program never reads those counts.
void configure_library() {
    // The static initialiser runs once, even with several threads opening at the same time. The
    // library refuses this setting once it is initialised, so the call must come before the first
    // open.
    static bool const configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
}

} // namespace

std::expected<std::unique_ptr<Connection>, AppError> Connection::open(std::filesystem::path const& path,
                                                                      OpenMode mode) {
    // c_str() would end at an inner NUL and open a file with a shorter name, so such a path is
    // refused.
    std::string const& name = path.native();
    if (name.find('\0') != std::string::npos)
        return std::unexpected(logged_db_error("path contains a NUL byte", "open"));
    configure_library();
    (void)install_record_block_reuse();
    (void)install_batched_page_random();
    // With SQLITE_OPEN_NOMUTEX the library does not lock the connection, so two threads must not
    // use it, or its statements, at the same time. SQLITE_OPEN_URI makes a name beginning with
    // file: be read as a URI.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still leaves a handle: it carries the message and must be closed,
        // in that order. Closing a null one does nothing.
        auto error = db_err(db, code, "open " + name);
        sqlite3_close_v2(db);
        return std::unexpected(error);
    }
    // From here on codes carry their detail: a broken UNIQUE constraint answers 2067, whose low
    // byte is the plain SQLITE_CONSTRAINT, 19. Compare with the extended codes or mask the low
    // byte.
    sqlite3_extended_result_codes(db, 1);
    if (!register_bound_rows(db)) {
        auto error = db_err(db, SQLITE_ERROR, "register bound_rows");
        sqlite3_close_v2(db);
        return std::unexpected(error);
    }
    // Statements and transactions keep a plain pointer to the Connection; on the heap its address
    // stays the same when the owner is moved.
    return std::unique_ptr<Connection>(new Connection(db));
}

Connection::~Connection() {
    // Cached statements are finalized first: sqlite3_close_v2 would otherwise put off the real
    // close until the last of them is gone.
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    m_cache.clear();
    sqlite3_close_v2(m_db);
}

// Takes over a statement that is already reset and cleared. New arrivals go to the front and the
// excess is finalized from the back, so the least recently used go first.
void Connection::give_back(std::string sql, sqlite3_stmt* stmt) {
    m_cache.emplace_front(std::move(sql), stmt);
    while (m_cache.size() > statement_cache_capacity) {
        sqlite3_finalize(m_cache.back().second);
        m_cache.pop_back();
    }
}

std::expected<void, AppError> Connection::execute_batch(std::string_view sql) {
    // sqlite3_exec needs a terminating NUL, which a string_view does not promise.
    std::string text(sql);
    char* message = nullptr;
    // Runs the statements in turn and stops at the first failure; outside a transaction, those
    // before it stay in effect.
    int code = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The message is the library's allocation, so it is copied before being freed; when there
        // is none, the code supplies the text.
        std::string error = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        return std::unexpected(logged_db_error(std::move(error), sql));
    }
    return {};
}

std::expected<Statement, AppError> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    char const* tail = nullptr;
    int code = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (code != SQLITE_OK)
        return std::unexpected(db_err(m_db, code, sql));
    // Success without a statement means that the text held only white space or comments.
    if (!stmt)
        return std::unexpected(logged_db_error("empty statement", sql));
    // Wrapped at once, so that the error return below finalizes it through the destructor.
    Statement statement(this, stmt, std::string(sql), false);
    // Only white space and comments may follow: a second statement would be silently
    // ignored otherwise.
    size_t consumed = static_cast<size_t>(tail - sql.data());
    // In "SELECT 1; SELECT 2" the first statement takes 9 bytes and the rest compiles to a
    // statement, so the text is refused. A rest that does not compile is refused too, while a
    // comment yields neither a statement nor an error.
    if (consumed < sql.size()) {
        sqlite3_stmt* rest = nullptr;
        std::string_view remaining = sql.substr(consumed);
        int rest_code = sqlite3_prepare_v2(m_db, remaining.data(), static_cast<int>(remaining.size()), &rest, nullptr);
        if (rest || rest_code != SQLITE_OK) {
            sqlite3_finalize(rest);
            return std::unexpected(logged_db_error("Multiple statements provided", sql));
        }
    }
    return statement;
}

// A statement leaves the cache while it is in use, so two callers never step the same one. Asking
// again for the same text meanwhile prepares another, and both may later lie in the cache. The
// text must match byte for byte, spaces included.
std::expected<Statement, AppError> Connection::prepare_cached(std::string_view sql) {
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first == sql) {
            Statement statement(this, it->second, std::move(it->first), true);
            m_cache.erase(it);
            return statement;
        }
    }
    auto fresh = prepare(sql);
    if (!fresh)
        return fresh;
    // Marked only after success: from now on its release hands it to the cache instead of
    // finalizing it.
    fresh->m_cached = true;
    return fresh;
}

namespace {

// A cached statement with its named parameters bound: the common head of execute and
// the queries. A failed bind gives the statement back to the cache.
std::expected<Statement, AppError> prepare_bound(Connection& connection, std::string_view sql, Params const& params) {
    auto statement = connection.prepare_cached(sql);
    if (!statement)
        return statement;
    auto bound = statement->bind_all(params);
    if (!bound)
        return std::unexpected(bound.error());
    return statement;
}

} // namespace

std::expected<int64_t, AppError> Connection::execute(std::string_view sql, Params const& params) {
    auto statement = prepare_bound(*this, sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    return statement->execute();
}

std::expected<std::vector<Row>, AppError> Connection::query(std::string_view sql, Params const& params) {
    auto statement = prepare_bound(*this, sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    return statement->query_all();
}

std::expected<std::optional<Row>, AppError> Connection::query_optional(std::string_view sql, Params const& params) {
    auto statement = prepare_bound(*this, sql, params);
    if (!statement)
        return std::unexpected(statement.error());
    std::optional<Row> first;
    auto done = statement->query_each([&](Row const& row) {
        // The Row owns its values, so it outlives the reset that follows. Answering false ends the
        // scan, and further rows are never computed.
        first = row;
        return false;
    });
    if (!done)
        return std::unexpected(done.error());
    return first;
}

// Only the absence of a row is an error; when several match, the first is returned without
// complaint.
std::expected<Row, AppError> Connection::query_one(std::string_view sql, Params const& params) {
    auto row = query_optional(sql, params);
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::unexpected(logged_db_error("Query returned no rows", sql));
    // The first star opens the expected, the second the optional.
    return std::move(**row);
}

std::expected<int64_t, AppError> Connection::execute_positional(std::string_view sql, std::span<Value const> values) {
    auto statement = prepare_cached(sql);
    if (!statement)
        return std::unexpected(statement.error());
    auto bound = statement->bind_positional(values);
    if (!bound)
        return std::unexpected(bound.error());
    return statement->execute();
}

// IMMEDIATE takes the write lock now, so a busy database is reported here; DEFERRED takes no lock
// until a statement needs one, and the first write may then fail. Transactions do not nest: BEGIN
// inside an open one is an error.
std::expected<Transaction, AppError> Connection::begin(TransactionKind kind) {
    auto begun = execute_batch(kind == TransactionKind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    if (!begun)
        return std::unexpected(begun.error());
    return Transaction(this);
}

// The library turns autocommit off between BEGIN and the end of the transaction, so 0 means that
// one is open.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(m_db) == 0; }

int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(m_db); }

std::string Connection::last_error_text() const { return sqlite3_errmsg(m_db); }

} // namespace varelix::db
