// The database library's memory, with its large blocks reused. Writing a document of
// megabytes, the library builds the whole record in one block of its own and frees it once
// the statement has run; every save of the same deck then asked for a fresh block, whose
// pages the kernel maps one fault at a time (some 5,000 for 20 MB) on whichever pool thread
// runs the statement, and that cost more than the write itself. Here the last large block
// freed is kept and handed to the next large request it holds, so the next save writes into
// memory already mapped. At most one block is kept, and only up to the largest document a
// record can carry.
#pragma once

#include <cstddef>

namespace varelix::db {

// Blocks from this size up are the ones kept for reuse.
inline constexpr std::size_t reused_block_bytes = 1024 * 1024;

// Puts the reusing allocator under the library, once per process; must run before the
// library's first use (opening a connection calls it). False when the library had already
// started, in which case its own allocator stays.
bool install_record_block_reuse();

// The size of the block kept for reuse now (0 when none), for tests.
[[nodiscard]] std::size_t kept_record_block_bytes();

} // namespace varelix::db
