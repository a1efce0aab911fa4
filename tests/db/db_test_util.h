// Shared pieces of the database tests: a fixed data key, a database opened in a temporary
// data folder, and a plain keyed connection for looking at the file behind the pool's back.
#pragma once

#include "core/secret.h"
#include "db/cipher.h"
#include "db/connection.h"
#include "db/database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace varelix::testing {

inline SecretBytes test_key(uint8_t seed = 7) {
    SecretBytes key(32);
    for (size_t i = 0; i < key.size(); ++i)
        key.data()[i] = static_cast<uint8_t>(seed + i * 13);
    return key;
}

// A small pool keeps the tests quick; the settings under test are given explicitly.
inline db::PoolOptions small_pool() {
    db::PoolOptions options;
    options.max_size = 2;
    options.connection_timeout = std::chrono::seconds(5);
    return options;
}

// A keyed connection outside any pool; fails the test when the key is refused.
inline std::unique_ptr<db::Connection> keyed_connection(std::filesystem::path const& path,
                                                        SecretBytes const& key = test_key()) {
    auto connection = db::Connection::open(path, db::OpenMode::MustExist);
    EXPECT_TRUE(connection) << connection.error().message;
    if (!connection)
        return nullptr;
    auto keyed = db::apply_cipher_key(**connection, key);
    EXPECT_TRUE(keyed) << keyed.error().message;
    return std::move(*connection);
}

inline std::filesystem::path migrations_folder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "migrations";
}

} // namespace varelix::testing
