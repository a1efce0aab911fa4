// See page_random.h. The bytes are not secret once written (the IV is stored in the clear
// and the rest of the reserve is overwritten by the page's code); they only must not be
// known before their page is written, and every byte serves one page only.
#include "db/page_random.h"

#include <sqlite3.h>

#include <pthread.h>

#include <array>
#include <cstddef>
#include <cstring>

// The cipher's provider table, as the pinned cipher library lays it out; the library lets
// an application fetch the registered provider and change single entries.
extern "C" {
struct sqlcipher_provider {
    int (*init)(void);
    void (*shutdown)(void);
    char const* (*get_provider_name)(void* ctx);
    int (*add_random)(void* ctx, void const* buffer, int length);
    int (*random)(void* ctx, void* buffer, int length);
    // Further entries follow; only the generator is replaced.
};
sqlcipher_provider* sqlcipher_get_provider(void);
}

namespace varelix::db {

namespace {

using Draw = int (*)(void*, void*, int);

Draw g_library_draw = nullptr;

// Enough for about fifty pages; a request larger than a quarter of it (none the cipher makes
// per page) goes to the library's generator directly.
constexpr std::size_t pool_bytes = 4096;
constexpr int largest_pooled = static_cast<int>(pool_bytes / 4);

struct Pool {
    std::array<unsigned char, pool_bytes> bytes{};
    std::size_t used = pool_bytes;
};

thread_local Pool t_pool;

int batched_draw(void* ctx, void* buffer, int length) {
    if (length <= 0 || length > largest_pooled)
        return g_library_draw(ctx, buffer, length);
    auto& pool = t_pool;
    auto const wanted = static_cast<std::size_t>(length);
    if (pool.used + wanted > pool_bytes) {
        if (int failed = g_library_draw(ctx, pool.bytes.data(), static_cast<int>(pool_bytes)); failed != SQLITE_OK)
            return failed;
        pool.used = 0;
    }
    std::memcpy(buffer, pool.bytes.data() + pool.used, wanted);
    // Served once: wiped, so no later draw, nor a copy of this memory, can hand them out again.
    std::memset(pool.bytes.data() + pool.used, 0, wanted);
    pool.used += wanted;
    return SQLITE_OK;
}

// A forked child must not serve the bytes its parent serves next.
void drop_pool_in_child() { t_pool.used = pool_bytes; }

bool install() {
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    auto* provider = sqlcipher_get_provider();
    if (!provider || !provider->random)
        return false;
    if (provider->random != batched_draw) {
        g_library_draw = provider->random;
        provider->random = batched_draw;
    }
    pthread_atfork(nullptr, nullptr, drop_pool_in_child);
    return true;
}

} // namespace

bool install_batched_page_random() {
    static bool const installed = install();
    return installed;
}

} // namespace varelix::db
