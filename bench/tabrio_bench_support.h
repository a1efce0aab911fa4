// What the spreadsheet benchmarks share: raw statements on a session's connection (the
// baselines' ground), a workbook made through the commands, a sheet filled straight in the
// table, and the report of a benchmark against its baseline.
#pragma once

#include "db/tenant.h"
#include "support/session_fixture.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace varelix::bench {


using Clock = std::chrono::steady_clock;

// Gives the benchmarks their setup, timing and counters. RawSql takes one connection of the
// session and keeps it for its own lifetime. Its exec, prepare and step_done end the process
// through die when SQLite reports an error, so their callers check nothing. fill_sheet needs the
// sheet id that new_book returns and writes its cells through RawSql, without going through the
// commands.
[[noreturn]] inline void die(char const* what, sqlite3* db) {
    fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    std::abort();
}

inline double seconds_of(std::function<void()> const& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Raw statements on one pooled connection of the session: the baseline's ground.
class RawSql {
public:
    explicit RawSql(testing::SessionFixture& s) : m_conn(s.conn()), m_db(m_conn.connection().handle()) {}

    void exec(std::string const& sql) {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            die("exec", m_db);
    }
    sqlite3_stmt* prepare(std::string const& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            die("prepare", m_db);
        // The caller owns the statement and must finalize it.
        return statement;
    }
    void step_done(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE)
            die("step", m_db);
        // The reset makes the statement ready to run again, and SQLite keeps the bound values
        // until they are bound anew.
        sqlite3_reset(statement);
    }
    [[nodiscard]] std::string tenant() const { return m_conn.tenant_hex(); }
    [[nodiscard]] sqlite3* handle() const { return m_db; }

private:
    // Must stay declared before m_db: members are initialised in declaration order, and the handle
    // is read from this connection.
    db::TenantScopedConn m_conn;
    sqlite3* m_db;
};

inline void bind_text(sqlite3_stmt* statement, int index, std::string const& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string, such as the
    // cell text in fill_sheet, may be gone before the statement is stepped.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

struct Book {
    std::string id;
    std::string sheet;
};

inline Book new_book(testing::SessionFixture& s) {
    auto created = s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Banc"}}}});
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", created["id"]}});
    return {created["id"], sheets[0]["id"]};
}

// rows x cols text cells written straight into the table.
inline void fill_sheet(testing::SessionFixture& s, std::string const& sheet, int rows, int cols) {
    RawSql raw(s);
    // One transaction holds all the inserts; without it SQLite would commit after each row.
    raw.exec("BEGIN");
    auto* insert = raw.prepare("INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, data_type, "
                               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'text', 1, 1)");
    auto tenant = raw.tenant();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            bind_text(insert, 1, sheet);
            bind_text(insert, 2, tenant);
            sqlite3_bind_int64(insert, 3, row);
            sqlite3_bind_int64(insert, 4, col);
            // Each cell gets its own text: with 100 columns, row 2 and column 3 give "cellule
            // 203".
            bind_text(insert, 5, "cellule " + std::to_string(row * cols + col));
            raw.step_done(insert);
        }
    sqlite3_finalize(insert);
    raw.exec("COMMIT");
}

inline void report(benchmark::State& state, double command_seconds, double baseline_seconds) {
    auto runs = static_cast<double>(state.iterations());
    // Both totals must cover the same iterations: a baseline of 0.5 s over 10 runs gives 50 ms.
    state.counters["baseline_ms"] = baseline_seconds / runs * 1e3;
    state.counters["ratio"] = baseline_seconds > 0 ? command_seconds / baseline_seconds : 0;
}

} // namespace varelix::bench
