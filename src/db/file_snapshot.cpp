// FileSnapshot (see file_snapshot.h).
#include "db/file_snapshot.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>

namespace varelix::db {

namespace {

// Two tries cover a commit landing between the write-back and the read's start.
constexpr int ATTEMPTS = 3;

// The first column of the first row as a number (the cipher answers page_size as text).
std::expected<int64_t, AppError> single_integer(Connection& connection, char const* sql) {
    auto statement = connection.prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    int code = sqlite3_step(statement->handle());
    if (code != SQLITE_ROW)
        return std::unexpected(db_err(connection.handle(), code, sql));
    return sqlite3_column_int64(statement->handle(), 0);
}

// Writes the log back into the file as far as the readers allow, and answers whether no
// frame is left unwritten (false as well when another write-back holds the log).
std::expected<bool, AppError> log_written_back(Connection& folder) {
    int in_log = -1;
    int written = -1;
    int code = sqlite3_wal_checkpoint_v2(folder.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &in_log, &written);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return false;
    if (code != SQLITE_OK)
        return std::unexpected(db_err(folder.handle(), code, "wal_checkpoint"));
    return in_log >= 0 && in_log == written;
}

sqlite3_file* database_file(Connection& connection) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return file && file->pMethods ? file : nullptr;
}

} // namespace

std::expected<std::optional<FileSnapshot>, AppError> FileSnapshot::take(Connection& reader, Connection& folder) {
    if (reader.in_transaction())
        return std::optional<FileSnapshot>{};
    auto page_size = single_integer(reader, "PRAGMA page_size");
    if (!page_size)
        return std::unexpected(page_size.error());
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (auto folded = log_written_back(folder); !folded)
            return std::unexpected(folded.error());
        if (auto begun = reader.execute_batch("BEGIN DEFERRED"); !begun)
            return std::unexpected(begun.error());
        FileSnapshot snapshot(&reader, &folder, 0);
        // The read transaction starts here, on the state the page count is read from.
        auto pages = single_integer(reader, "PRAGMA page_count");
        if (!pages)
            return std::unexpected(pages.error());
        auto whole = log_written_back(folder);
        if (!whole)
            return std::unexpected(whole.error());
        if (!*whole)
            continue;
        sqlite3_file* file = database_file(reader);
        sqlite3_int64 file_size = 0;
        if (!file || file->pMethods->xFileSize(file, &file_size) != SQLITE_OK)
            return std::optional<FileSnapshot>{};
        if (file_size != *pages * *page_size)
            return std::optional<FileSnapshot>{};
        snapshot.m_size = static_cast<uint64_t>(file_size);
        return std::optional<FileSnapshot>(std::move(snapshot));
    }
    return std::optional<FileSnapshot>{};
}

FileSnapshot::FileSnapshot(FileSnapshot&& other) noexcept
    : m_reader(std::exchange(other.m_reader, nullptr)), m_folder(other.m_folder), m_size(other.m_size) {}

FileSnapshot::~FileSnapshot() {
    if (m_reader && m_reader->in_transaction())
        (void)m_reader->execute_batch("ROLLBACK");
}

std::expected<void, AppError> FileSnapshot::verify_pages() const { return verify_file_pages(*m_reader); }

std::expected<void, AppError> verify_file_pages(Connection& connection) {
    auto statement = connection.prepare("PRAGMA cipher_integrity_check");
    if (!statement)
        return std::unexpected(statement.error());
    // The check answers one row per damaged page, and none when every page is whole.
    int code = sqlite3_step(statement->handle());
    if (code == SQLITE_ROW) {
        auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement->handle(), 0));
        return std::unexpected(AppError::db(text ? text : "cipher_integrity_check"));
    }
    if (code != SQLITE_DONE)
        return std::unexpected(db_err(connection.handle(), code, "PRAGMA cipher_integrity_check"));
    return {};
}

std::expected<void, AppError> FileSnapshot::read(std::span<char> into) const {
    if (into.size() != m_size)
        return std::unexpected(AppError::internal("instantané de base : taille de destination inattendue"));
    // Through the other connection's handle on the same file: the bytes are the snapshot's
    // as long as the reader's transaction is open, whichever handle reads them.
    sqlite3_file* file = database_file(*m_folder);
    if (!file)
        return std::unexpected(AppError::db("instantané de base : fichier introuvable"));
    constexpr size_t chunk = size_t{8} << 20;
    for (size_t at = 0; at < into.size(); at += chunk) {
        size_t const length = std::min(chunk, into.size() - at);
        int code = file->pMethods->xRead(file, into.data() + at, static_cast<int>(length),
                                         static_cast<sqlite3_int64>(at));
        if (code != SQLITE_OK)
            return std::unexpected(db_err(m_folder->handle(), code, "lecture du fichier de base"));
    }
    return {};
}

} // namespace varelix::db
