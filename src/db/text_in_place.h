// A text of many megabytes stored without a second copy of it in memory. SQLite makes a
// record of every value it inserts, so a text bound for an insert is held twice until the
// statement has run. Here the insert takes a placeholder of the text's length whose bytes
// the system only lends (read-only zeros, no memory of their own), and the text is then
// written into the stored value piece by piece, as the caller makes it.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

struct sqlite3_blob;

namespace varelix::db {

// `bytes` zero bytes to bind as the placeholder of a text of that length.
class ZeroText {
public:
    // Db when the system refuses the mapping.
    [[nodiscard]] static std::expected<ZeroText, AppError> make(size_t bytes);
    ZeroText(ZeroText&& other) noexcept;
    ZeroText& operator=(ZeroText&&) = delete;
    ZeroText(ZeroText const&) = delete;
    ~ZeroText();

    [[nodiscard]] std::string_view text() const { return {static_cast<char const*>(m_data), m_bytes}; }

private:
    ZeroText(void* data, size_t bytes) : m_data(data), m_bytes(bytes) {}
    void* m_data;
    size_t m_bytes;
};

// Writes the bytes of a stored text in order from its start, inside the caller's
// transaction; the text keeps its length (a write past its end is Db). An open writer
// holds off the transaction's commit: it is dropped first.
class TextWriter {
public:
    // Db when the row has no such column or it holds no text.
    [[nodiscard]] static std::expected<TextWriter, AppError> open(Connection& connection, char const* table,
                                                                  char const* column, int64_t rowid);
    TextWriter(TextWriter&& other) noexcept;
    TextWriter& operator=(TextWriter&&) = delete;
    TextWriter(TextWriter const&) = delete;
    ~TextWriter();

    [[nodiscard]] std::expected<void, AppError> write(std::string_view bytes);
    // The bytes written so far.
    [[nodiscard]] int64_t written() const { return m_offset; }

private:
    TextWriter(Connection& connection, sqlite3_blob* blob) : m_connection(&connection), m_blob(blob) {}
    Connection* m_connection;
    sqlite3_blob* m_blob;
    int64_t m_offset = 0;
};

} // namespace varelix::db
