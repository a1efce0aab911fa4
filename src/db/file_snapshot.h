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
//
// Each page read is checked against its authentication code, the check the engine makes on
// every page it decrypts, here made on the bytes in memory and on several threads at once.
#pragma once

#include "core/app_error.h"
#include "core/secret.h"
#include "db/connection.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

namespace varelix::db {

class FileSnapshot {
public:
    // `reader` keeps the snapshot's read transaction open for the snapshot's lifetime;
    // `folder` writes the log back and checks it, and its file handle reads the bytes. Both
    // stay lent to the snapshot while it lives. nullopt when the file does not hold one
    // consistent state now (see above), when its size is not the page count of that state,
    // or when its pages are not authenticated the way read_checked() checks them.
    [[nodiscard]] static std::expected<std::optional<FileSnapshot>, AppError> take(Connection& reader,
                                                                                  Connection& folder);

    FileSnapshot(FileSnapshot&& other) noexcept;
    FileSnapshot& operator=(FileSnapshot&&) = delete;
    FileSnapshot(FileSnapshot const&) = delete;
    ~FileSnapshot();

    [[nodiscard]] uint64_t size() const { return m_size; }
    // The file's size() bytes into `into`, which holds exactly that many, each page checked
    // against its code under `data_key` (the key the connections were opened with) as soon
    // as it is read. Db naming the first damaged page, or the read's failure; `into` then
    // holds nothing usable.
    [[nodiscard]] std::expected<void, AppError> read_checked(std::span<char> into, SecretBytes const& data_key) const;

private:
    FileSnapshot(Connection* reader, Connection* folder) : m_reader(reader), m_folder(folder) {}

    Connection* m_reader;
    Connection* m_folder;
    uint64_t m_size = 0;
    uint32_t m_page_size = 0;
    // Where each page's code starts: after its ciphertext and IV.
    uint32_t m_code_offset = 0;
};

} // namespace varelix::db
