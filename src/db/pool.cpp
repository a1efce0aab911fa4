// Connection pool (see pool.h). Invariants, under m_mutex:
//   (1) m_total counts every open connection, idle or lent; m_total + m_opening <= max_size.
//   (2) m_open_requests <= m_opening: a request leaves the queue when a thread takes it,
//       and m_opening drops only when that open succeeded (a failed one is queued again).
//   (3) a lent connection holds a reference to its pool, so the pool outlives every
//       borrower and the maintenance threads are joined by whoever drops it last (never
//       one of those threads: they hold no reference).
//   (4) a connection taken for a write-back is counted in m_total and in neither m_idle
//       nor any borrower's hands until write_back() puts it back where it was taken.
#include "db/pool.h"

#include "db/cipher.h"
#include "logfile/log.h"

#include <sqlite3.h>

#include <algorithm>

namespace varelix::db {

struct ConnectionPool::Private {};

ConnectionPool::ConnectionPool(Private, std::filesystem::path path, OpenMode mode, SecretBytes key,
                               PoolOptions options)
    : m_path(std::move(path)), m_mode(mode), m_key(std::move(key)), m_options(options) {}

std::expected<std::shared_ptr<ConnectionPool>, AppError>
ConnectionPool::build(std::filesystem::path path, OpenMode mode, SecretBytes key, PoolOptions options) {
    auto pool = std::make_shared<ConnectionPool>(Private{}, std::move(path), mode, std::move(key), options);
    pool->start();
    std::string failure;
    {
        std::unique_lock lock(pool->m_mutex);
        bool ready = pool->m_available.wait_for(lock, options.connection_timeout,
                                                [&] { return pool->m_total >= options.max_size; });
        if (!ready)
            failure = pool->timeout_text();
    }
    if (!failure.empty()) {
        log::error(pool_target, "{}", failure);
        return std::unexpected(AppError::db(failure)); // dropping the pool joins its threads
    }
    return pool;
}

ConnectionPool::~ConnectionPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void ConnectionPool::start() {
    {
        std::unique_lock lock(m_mutex);
        m_next_sweep = Clock::now() + m_options.sweep_interval;
        request_opens(lock);
    }
    for (size_t i = 0; i < std::max<size_t>(1, m_options.maintenance_threads); ++i)
        m_threads.emplace_back([this] { maintenance_loop(); });
}

std::expected<std::unique_ptr<Connection>, std::string> ConnectionPool::connect() const {
    auto connection = Connection::open(m_path, m_mode);
    if (!connection)
        return std::unexpected(connection.error().display());
    auto ready = init_pooled_connection(**connection, m_key);
    if (!ready)
        return std::unexpected(ready.error().display());
    return std::move(*connection);
}

void ConnectionPool::request_opens(std::unique_lock<std::mutex> const&) {
    size_t wanted = m_options.max_size;
    size_t have = m_total + m_opening;
    if (have >= wanted)
        return;
    m_opening += wanted - have;
    m_open_requests += wanted - have;
    m_work.notify_all();
}

void ConnectionPool::maintenance_loop() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        auto now = Clock::now();
        if (m_open_requests > 0 && now >= m_retry_at) {
            --m_open_requests;
            lock.unlock();
            auto connection = connect();
            lock.lock();
            if (connection) {
                auto opened = Clock::now();
                ++m_total;
                --m_opening;
                m_backoff = std::chrono::milliseconds(100);
                m_idle.push_back(Idle{std::move(*connection), opened, opened});
                m_available.notify_all();
            } else {
                log::error(pool_target, "{}", connection.error());
                m_last_error = connection.error();
                ++m_open_requests;
                m_retry_at = Clock::now() + m_backoff;
                m_backoff = std::min(m_backoff * 2, std::max(m_options.sweep_interval, std::chrono::milliseconds(100)));
            }
            continue;
        }
        if (m_write_back_requested && !m_idle.empty()) {
            write_back(lock);
            continue;
        }
        if (now >= m_next_sweep) {
            m_next_sweep = now + m_options.sweep_interval;
            sweep(lock);
            continue;
        }
        auto wake = m_next_sweep;
        if (m_open_requests > 0)
            wake = std::min(wake, m_retry_at);
        m_work.wait_until(lock, wake);
    }
}

void ConnectionPool::sweep(std::unique_lock<std::mutex>& lock) {
    auto now = Clock::now();
    std::vector<std::unique_ptr<Connection>> closing;
    for (auto it = m_idle.begin(); it != m_idle.end();) {
        if (now - it->last_used >= m_options.idle_timeout || now - it->created >= m_options.max_lifetime) {
            closing.push_back(std::move(it->connection));
            it = m_idle.erase(it);
            --m_total;
        } else {
            ++it;
        }
    }
    request_opens(lock);
    lock.unlock();
    closing.clear();
    lock.lock();
}

void ConnectionPool::write_back_log() {
    std::lock_guard lock(m_mutex);
    m_write_back_requested = true;
    m_work.notify_one();
}

void ConnectionPool::write_back(std::unique_lock<std::mutex>& lock) {
    m_write_back_requested = false;
    // The front is the connection used least recently: get() lends from the back.
    Idle idle = std::move(m_idle.front());
    m_idle.pop_front();
    lock.unlock();
    int code = sqlite3_wal_checkpoint_v2(idle.connection->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                         nullptr);
    if (code == SQLITE_OK)
        log::debug(pool_target, "log written back");
    else if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
        log::warn(pool_target, "log write-back: {}", db_err(idle.connection->handle(), code, "wal_checkpoint").display());
    lock.lock();
    m_idle.push_front(std::move(idle));
    m_available.notify_one();
}

std::string ConnectionPool::timeout_text() const {
    if (m_last_error.empty())
        return "timed out waiting for connection";
    return "timed out waiting for connection: " + m_last_error;
}

std::expected<PooledConnection, AppError> ConnectionPool::get() { return get(m_options.connection_timeout); }

std::expected<PooledConnection, AppError> ConnectionPool::get(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    request_opens(lock); // replaces connections lost since the last sweep
    if (!m_available.wait_for(lock, timeout, [&] { return !m_idle.empty(); })) {
        auto text = timeout_text();
        lock.unlock();
        log::error(pool_target, "{}", text);
        return std::unexpected(AppError::db(text));
    }
    Idle idle = std::move(m_idle.back());
    m_idle.pop_back();
    lock.unlock();
    return PooledConnection(shared_from_this(), std::move(idle.connection), idle.created);
}

void ConnectionPool::give_back(std::unique_ptr<Connection> connection, Clock::time_point created) {
    // A borrower that left a transaction open would hold the database's locks for the next
    // one; close it here rather than lend it out half-done.
    if (connection->in_transaction()) {
        log::warn(pool_target, "connexion rendue avec une transaction ouverte : annulée");
        (void)connection->execute_batch("ROLLBACK");
    }
    std::unique_lock lock(m_mutex);
    auto now = Clock::now();
    if (now - created >= m_options.max_lifetime) {
        --m_total;
        request_opens(lock);
        lock.unlock();
        connection.reset();
        return;
    }
    m_idle.push_back(Idle{std::move(connection), created, now});
    m_available.notify_one();
    if (m_write_back_requested)
        m_work.notify_one(); // it was waiting for an idle connection
}

ConnectionPool::State ConnectionPool::state() const {
    std::lock_guard lock(m_mutex);
    return State{m_total, m_idle.size()};
}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
    if (this != &other) {
        if (m_pool && m_connection)
            m_pool->give_back(std::move(m_connection), m_created);
        m_pool = std::move(other.m_pool);
        m_connection = std::move(other.m_connection);
        m_created = other.m_created;
    }
    return *this;
}

PooledConnection::~PooledConnection() {
    if (m_pool && m_connection)
        m_pool->give_back(std::move(m_connection), m_created);
}

} // namespace varelix::db
