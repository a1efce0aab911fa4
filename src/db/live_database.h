// What a session has open: a handle of its pool and a copy of its data key, for work that
// must reopen the database outside the pool (a relocation checks its copy with the key).
// Both empty when no session is open.
#pragma once

#include "core/secret.h"
#include "db/pool.h"

namespace varelix::db {

struct LiveDatabase {
    PoolHandle pool;
    SecretBytes key;
};

} // namespace varelix::db
