// The floor the database benchmarks are measured against: one SQLCipher statement through
// the library's C API alone, prepared once and reset after each run, with none of our
// layers (pool, tenant binding, row conversion, errors as values) around it.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace varelix::bench {

class BareStatement {
public:
    BareStatement(sqlite3* db, std::string_view sql) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
            std::abort();
        }
    }
    ~BareStatement() { sqlite3_finalize(m_statement); }
    BareStatement(BareStatement const&) = delete;
    BareStatement& operator=(BareStatement const&) = delete;

    void bind(char const* name, std::string_view text) {
        sqlite3_bind_text(m_statement, index(name), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(char const* name, std::span<unsigned char const> bytes) {
        sqlite3_bind_blob(m_statement, index(name), bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    void bind(char const* name, double number) { sqlite3_bind_double(m_statement, index(name), number); }
    void bind(char const* name, int64_t number) { sqlite3_bind_int64(m_statement, index(name), number); }

    // Steps to the end, reading the first column of each row; answers the row count, or -1
    // on an error.
    int run() {
        int rows = 0;
        int code;
        while ((code = sqlite3_step(m_statement)) == SQLITE_ROW) {
            ++rows;
            (void)sqlite3_column_text(m_statement, 0);
        }
        sqlite3_reset(m_statement);
        return code == SQLITE_DONE ? rows : -1;
    }

private:
    int index(char const* name) { return sqlite3_bind_parameter_index(m_statement, name); }

    sqlite3_stmt* m_statement = nullptr;
};

} // namespace varelix::bench
