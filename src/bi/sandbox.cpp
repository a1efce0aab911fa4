// Opening, watching and locking a dashboards database.
#include "bi/sandbox.h"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace varelix::bi {

namespace {

// Copies the text, because DuckDB's pointer dies with the result.
std::string result_error_text(duckdb_result& result) {
    char const* text = duckdb_result_error(&result);
    return text ? text : "unknown DuckDB error";
}

} // namespace

// The standard library reports 0 when the processor count is unknown, and that gives 2 threads.
// Otherwise the count is capped at 4: 3 stays 3, 16 becomes 4.
unsigned bi_thread_count(unsigned reported_processors) {
    if (reported_processors == 0)
        return 2;
    return std::min(reported_processors, 4u);
}

BiEngineSettings bi_engine_settings_default() {
    BiEngineSettings settings;
    settings.threads = bi_thread_count(std::thread::hardware_concurrency());
    return settings;
}

// Takes ownership of both handles. The interrupt point is shared, so a watchdog can still hold it
// after the database is gone.
BiDatabase::BiDatabase(duckdb_database database, duckdb_connection connection)
    : m_database(database), m_connection(connection), m_interrupt(std::make_shared<InterruptPoint>()) {
    m_interrupt->connection = connection;
}

// The pointer is cleared and the connection closed under the mutex the watchdog takes before
// interrupting. It therefore sees either a live connection or null, never one being freed. The
// database closes last, after its connection.
BiDatabase::~BiDatabase() {
    {
        std::lock_guard lock(m_interrupt->mutex);
        m_interrupt->connection = nullptr;
        duckdb_disconnect(&m_connection);
    }
    duckdb_close(&m_database);
}

ConfigOptions bi_base_options() {
    return {{"autoinstall_known_extensions", "0"}, {"autoload_known_extensions", "0"}};
}

// Each early return frees what was created so far. On success both handles pass to the
// `BiDatabase`.
std::expected<std::unique_ptr<BiDatabase>, BiError> open_bi_database(ConfigOptions const& options) {
    duckdb_config config = nullptr;
    if (duckdb_create_config(&config) != DuckDBSuccess)
        return std::unexpected(BiError::query("cannot create the DuckDB configuration"));
    for (auto const& [name, value] : options) {
        if (duckdb_set_config(config, name.c_str(), value.c_str()) != DuckDBSuccess) {
            duckdb_destroy_config(&config);
            return std::unexpected(BiError::query(fmt::format("option de configuration refusée : {} = {}", name, value)));
        }
    }
    duckdb_database database = nullptr;
    char* error = nullptr;
    auto opened = duckdb_open_ext(":memory:", &database, config, &error);
    // The configuration is no longer needed once the open call returns, whether or not it
    // succeeded.
    duckdb_destroy_config(&config);
    if (opened != DuckDBSuccess) {
        // The message is copied before DuckDB's buffer is freed.
        std::string text = error ? error : "cannot open the in-memory database";
        duckdb_free(error);
        return std::unexpected(BiError::query(std::move(text)));
    }
    duckdb_connection connection = nullptr;
    if (duckdb_connect(database, &connection) != DuckDBSuccess) {
        duckdb_close(&database);
        return std::unexpected(BiError::query("cannot connect to the in-memory database"));
    }
    return std::make_unique<BiDatabase>(database, connection);
}

// External access is still open in the returned session, so sources can be loaded from it;
// `lock_down_session` closes it afterwards.
std::expected<std::unique_ptr<BiDatabase>, BiError> open_bi_session(BiEngineSettings const& settings) {
    auto options = bi_base_options();
    options.insert(options.end(), {{"allow_community_extensions", "false"},
                                   {"max_memory", settings.memory_limit},
                                   {"threads", std::to_string(settings.threads)},
                                   {"temp_directory", ""},
                                   {"allow_persistent_secrets", "false"}});
    return open_bi_database(options);
}

// The limit is shown in fractional seconds: 1500 ms reads as 1.5 s.
std::string timeout_message(std::chrono::nanoseconds time_limit) {
    double seconds = std::chrono::duration<double>(time_limit).count();
    return fmt::format("la requête a dépassé le délai maximal de {} s et a été interrompue", seconds);
}

// The thread starts in the body, when the other members already exist. It captures `this`, so the
// object must stay at one address, which is why `spawn` hands out a `unique_ptr`.
BiWatchdog::BiWatchdog(std::shared_ptr<InterruptPoint> point, std::chrono::nanoseconds time_limit)
    : m_time_limit(time_limit) {
    m_thread = std::thread([this, point = std::move(point)]() mutable { run(std::move(point)); });
}

// The thread constructor throws `system_error` when no thread can be started; it becomes an
// ordinary error here.
std::expected<std::unique_ptr<BiWatchdog>, BiError> BiWatchdog::spawn(std::shared_ptr<InterruptPoint> point,
                                                                       std::chrono::nanoseconds time_limit) {
    try {
        return std::make_unique<BiWatchdog>(std::move(point), time_limit);
    } catch (std::system_error const& error) {
        return std::unexpected(BiError::internal(fmt::format("watchdog: {}", error.what())));
    }
}

// Sleeps until `stop` is called or the limit passes. `m_mutex` is taken before `point->mutex`;
// code that locked them in the opposite order could deadlock with this thread.
void BiWatchdog::run(std::shared_ptr<InterruptPoint> point) {
    pthread_setname_np(pthread_self(), "bi-watchdog");
    std::unique_lock lock(m_mutex);
    // The predicate filters spurious wake-ups and also catches a stop made before the wait began.
    // Returning here leaves the flag unset, so no timeout is reported.
    if (m_wake.wait_for(lock, m_time_limit, [this] { return m_stopping; }))
        return;
    // Set before the first interrupt, so the error that the interrupt causes is already reported
    // as a timeout.
    m_fired->exchange(true);
    // Interrupts keep coming until the request stops us, so work that starts after the
    // deadline (a source still loading, the statement) is cut short too.
    do {
        // This lock ends with the loop body, before the 20 ms wait, so closing the database is not
        // held up by the pause.
        std::lock_guard interrupt_lock(point->mutex);
        if (point->connection)
            duckdb_interrupt(point->connection);
    } while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopping; }));
}

// The flag changes under the mutex so that the thread cannot miss the wake-up between testing it
// and going to sleep. After the join no more interrupts are sent, and a second call finds nothing
// to join.
void BiWatchdog::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::expected<void, BiError> BiWatchdog::check_deadline() const {
    if (fired())
        return std::unexpected(BiError(BiError::Kind::Timeout, timeout_message(m_time_limit)));
    return {};
}

// Once the deadline has passed, any DuckDB failure is reported as a timeout, since the interrupt's
// own wording would not tell the user why the query stopped.
BiError BiWatchdog::error_from_duckdb(std::string text) const {
    if (fired())
        return {BiError::Kind::Timeout, timeout_message(m_time_limit)};
    return BiError::query(std::move(text));
}

// Runs the statements in `sql` and drops their rows. The watchdog is used only to word a failure;
// with a null pointer, DuckDB's message is kept as a query error.
std::expected<void, BiError> run_batch(duckdb_connection connection, std::string const& sql,
                                       BiWatchdog const* watchdog) {
    duckdb_result result;
    auto state = duckdb_query(connection, sql.c_str(), &result);
    std::expected<void, BiError> outcome;
    if (state != DuckDBSuccess) {
        auto text = result_error_text(result);
        outcome = std::unexpected(watchdog ? watchdog->error_from_duckdb(std::move(text)) : BiError::query(std::move(text)));
    }
    duckdb_destroy_result(&result);
    return outcome;
}

// Reads the first cell of the first row as an integer. An empty result is an error, not a count of
// zero.
std::expected<int64_t, BiError> query_count(duckdb_connection connection, std::string const& sql,
                                            BiWatchdog const* watchdog) {
    duckdb_result result;
    auto state = duckdb_query(connection, sql.c_str(), &result);
    std::expected<int64_t, BiError> outcome;
    if (state != DuckDBSuccess) {
        auto text = result_error_text(result);
        outcome = std::unexpected(watchdog ? watchdog->error_from_duckdb(std::move(text)) : BiError::query(std::move(text)));
    } else if (duckdb_row_count(&result) < 1 || duckdb_column_count(&result) < 1) {
        outcome = std::unexpected(BiError::query("Query returned no rows"));
    } else {
        outcome = duckdb_value_int64(&result, 0, 0);
    }
    duckdb_destroy_result(&result);
    return outcome;
}

// The order matters: once the configuration is locked, `enable_external_access` could no longer be
// changed. The values are then read back, and the session is accepted only if external access is
// false and the lock is true.
std::expected<void, BiError> lock_down_session(duckdb_connection connection, BiWatchdog const& watchdog) {
    auto locked = run_batch(connection, "SET enable_external_access = false;\nSET lock_configuration = true;", &watchdog);
    if (!locked)
        return locked;
    duckdb_result result;
    auto state = duckdb_query(connection,
                              "SELECT current_setting('enable_external_access')::BOOLEAN, "
                              "current_setting('lock_configuration')::BOOLEAN",
                              &result);
    std::expected<void, BiError> outcome;
    if (state != DuckDBSuccess) {
        outcome = std::unexpected(watchdog.error_from_duckdb(result_error_text(result)));
    } else if (duckdb_row_count(&result) != 1) {
        outcome = std::unexpected(watchdog.error_from_duckdb("lock-down check returned no row"));
    } else if (duckdb_value_boolean(&result, 0, 0) || !duckdb_value_boolean(&result, 1, 0)) {
        outcome = std::unexpected(BiError::internal("le verrouillage du moteur d'analyse n'a pas pu être établi"));
    }
    duckdb_destroy_result(&result);
    return outcome;
}

// Permits are granted in order of arrival: a caller needs both its turn and a free slot, so a
// newcomer cannot overtake one already waiting.
QuerySemaphore::Permit QuerySemaphore::acquire() {
    std::unique_lock lock(m_mutex);
    auto ticket = m_next_ticket++;
    m_changed.wait(lock, [&] { return ticket == m_serving && m_free > 0; });
    ++m_serving;
    --m_free;
    // If two slots free up together, ticket 3 may wake before ticket 2 and go back to sleep. This
    // second wake-up lets it try again once 2 has been served.
    m_changed.notify_all();
    return Permit(this);
}

void QuerySemaphore::release() {
    {
        std::lock_guard lock(m_mutex);
        ++m_free;
    }
    // Every waiter is woken because only the one whose ticket is being served can go on; waking a
    // single thread might pick another.
    m_changed.notify_all();
}

// The local static is built once, even when several threads make the first call together.
QuerySemaphore& QuerySemaphore::shared() {
    static QuerySemaphore semaphore(2);
    return semaphore;
}

} // namespace varelix::bi
