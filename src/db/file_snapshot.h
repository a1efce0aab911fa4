// The database file's own bytes, still encrypted, as one consistent state of the database:
// a copy that costs a read of the file instead of decrypting and re-encrypting every page
// the way a copy through the engine does, and opens with the same key.
//
// In WAL mode the file alone holds a committed state once every frame of the log has been
// written back into it, and stays that state while a read transaction that began on it is
// open: the write-back needs the readers of the log's frames gone and never passes a reader's
// mark. So: fold the log in, begin a read, and check from another connection that nothing
// in the log is left unwritten. When something is (a reader still holds older frames, or a
// commit came in between), there is no such copy and the caller copies through the engine.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

namespace varelix::db {

// Every page's authentication code checked against its bytes in the connection's database
// file: the check a copy through the engine makes on each page it decrypts. Db with the
// first failure.
[[nodiscard]] std::expected<void, AppError> verify_file_pages(Connection& connection);

class FileSnapshot {
public:
    // `reader` keeps the snapshot's read transaction open for the snapshot's lifetime;
    // `folder` writes the log back and checks it, and then reads the file's bytes (read()),
    // so the page check on `reader` and the read can run on two threads at once. Both stay
    // lent to the snapshot while it lives. nullopt when the file does not hold one
    // consistent state now (see above), or when its size is not the page count of that state.
    [[nodiscard]] static std::expected<std::optional<FileSnapshot>, AppError> take(Connection& reader,
                                                                                  Connection& folder);

    FileSnapshot(FileSnapshot&& other) noexcept;
    FileSnapshot& operator=(FileSnapshot&&) = delete;
    FileSnapshot(FileSnapshot const&) = delete;
    ~FileSnapshot();

    [[nodiscard]] uint64_t size() const { return m_size; }
    // verify_file_pages on the reader, inside the snapshot.
    [[nodiscard]] std::expected<void, AppError> verify_pages() const;
    // The connection whose transaction holds the snapshot.
    [[nodiscard]] Connection& reader() const { return *m_reader; }
    // The file's size() bytes into `into`, which holds exactly that many.
    [[nodiscard]] std::expected<void, AppError> read(std::span<char> into) const;

private:
    FileSnapshot(Connection* reader, Connection* folder, uint64_t size)
        : m_reader(reader), m_folder(folder), m_size(size) {}

    Connection* m_reader;
    Connection* m_folder;
    uint64_t m_size;
};

} // namespace varelix::db
