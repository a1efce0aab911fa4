// See record_blocks.h. The library's own allocator does the work; this one only stands
// between its frees and mallocs of large blocks.
#include "db/record_blocks.h"

#include <sqlite3.h>

#include <mutex>

namespace varelix::db {

namespace {

// A record holds at most a 64 MiB document and its few other columns; a larger block (a
// statement's sort, a backup's buffer) is returned to the system at once.
constexpr int largest_kept = 80 * 1024 * 1024;
constexpr int smallest_kept = static_cast<int>(reused_block_bytes);

sqlite3_mem_methods g_system{};
std::mutex g_lock;
void* g_kept = nullptr;
int g_kept_size = 0;

void* take_kept(int wanted) {
    std::lock_guard lock(g_lock);
    // Not a block more than twice the request: a 60 MB block would otherwise stay tied up
    // serving a 2 MB record.
    if (!g_kept || g_kept_size < wanted || g_kept_size / 2 > wanted)
        return nullptr;
    void* block = g_kept;
    g_kept = nullptr;
    g_kept_size = 0;
    return block;
}

void* reusing_malloc(int size) {
    if (size >= smallest_kept)
        if (void* block = take_kept(size))
            return block;
    return g_system.xMalloc(size);
}

void reusing_free(void* block) {
    if (block) {
        int const size = g_system.xSize(block);
        if (size >= smallest_kept && size <= largest_kept) {
            // The newest block replaces the one kept: the next save is most likely the same
            // document again.
            void* replaced = nullptr;
            {
                std::lock_guard lock(g_lock);
                replaced = g_kept;
                g_kept = block;
                g_kept_size = size;
            }
            block = replaced;
        }
    }
    if (block)
        g_system.xFree(block);
}

void* reusing_realloc(void* block, int size) { return g_system.xRealloc(block, size); }
int block_size(void* block) { return g_system.xSize(block); }
int rounded_up(int size) { return g_system.xRoundup(size); }
int start(void* data) { return g_system.xInit(data); }

void stop(void* data) {
    void* kept = nullptr;
    {
        std::lock_guard lock(g_lock);
        kept = g_kept;
        g_kept = nullptr;
        g_kept_size = 0;
    }
    if (kept)
        g_system.xFree(kept);
    g_system.xShutdown(data);
}

bool install() {
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_system) != SQLITE_OK || !g_system.xMalloc)
        return false;
    static sqlite3_mem_methods reusing{reusing_malloc, reusing_free, reusing_realloc, block_size, rounded_up,
                                       start,          stop,         nullptr};
    reusing.pAppData = g_system.pAppData;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &reusing) == SQLITE_OK;
}

} // namespace

bool install_record_block_reuse() {
    static bool const installed = install();
    return installed;
}

std::size_t kept_record_block_bytes() {
    std::lock_guard lock(g_lock);
    return static_cast<std::size_t>(g_kept_size);
}

} // namespace varelix::db
