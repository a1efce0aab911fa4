// Long texts stored in place (see text_in_place.h).
#include "db/text_in_place.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <climits>
#include <utility>

namespace varelix::db {

// Stores a long text in two steps that share no state: a ZeroText is bound as the placeholder and
// must live until the insert has run, then a TextWriter opened on that row fills in the real
// bytes. Each object owns one resource, a mapping or a blob handle, and releases it in its
// destructor; a move empties the source, so the release happens once.
std::expected<ZeroText, AppError> ZeroText::make(size_t bytes) {
    // mmap refuses a length of zero, so an empty text is a null pointer that the destructor skips.
    if (bytes == 0)
        return ZeroText(nullptr, 0);
    // A private anonymous mapping that is only read is backed by the system's one page of
    // zeros: the placeholder of a 200 MB text takes no memory.
    void* data = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        return std::unexpected(AppError::db("no room for a placeholder of " + std::to_string(bytes) + " bytes"));
    return ZeroText(data, bytes);
}

ZeroText::ZeroText(ZeroText&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}

ZeroText::~ZeroText() {
    if (m_data)
        munmap(m_data, m_bytes);
}

std::expected<TextWriter, AppError> TextWriter::open(Connection& connection, char const* table, char const* column,
                                                     int64_t rowid) {
    sqlite3_blob* blob = nullptr;
    int code = sqlite3_blob_open(connection.handle(), "main", table, column, rowid, 1, &blob);
    if (code != SQLITE_OK) {
        // Built before the close, so that no later call on the connection can replace the message.
        // Closing a null handle does nothing.
        auto error = db_err(connection.handle(), code, "blob_open");
        sqlite3_blob_close(blob);
        return std::unexpected(std::move(error));
    }
    return TextWriter(connection, blob);
}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : m_connection(other.m_connection), m_blob(std::exchange(other.m_blob, nullptr)), m_offset(other.m_offset) {}

TextWriter::~TextWriter() {
    if (m_blob)
        sqlite3_blob_close(m_blob);
}

std::expected<void, AppError> TextWriter::write(std::string_view bytes) {
    // SQLite takes length and offset as int. At offset 2147483000 a piece of 647 bytes still fits,
    // one of 648 is refused.
    if (bytes.size() > static_cast<size_t>(INT_MAX) || m_offset + static_cast<int64_t>(bytes.size()) > INT_MAX)
        return std::unexpected(AppError::db("a text in place is written up to 2 GiB"));
    int code = sqlite3_blob_write(m_blob, bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(m_offset));
    if (code != SQLITE_OK)
        return std::unexpected(db_err(m_connection->handle(), code, "blob_write"));
    m_offset += static_cast<int64_t>(bytes.size());
    return {};
}

} // namespace varelix::db
