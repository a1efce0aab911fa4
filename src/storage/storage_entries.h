// The entries of a data folder that make up an installation's stored data: the encrypted
// database, its two companions and the folder of key files. Clean-up removes them, the
// relocation moves them, and nothing else of a data folder is ever touched by either.
#pragma once

#include <array>
#include <string_view>

namespace varelix {

inline constexpr std::array<std::string_view, 4> RESIDUAL_NAMES{"varelix.db", "varelix.db-wal", "varelix.db-shm",
                                                                "auth"};

struct RelocatedEntry {
    std::string_view name;
    bool is_folder;
};

// Same names, same order; the database first so that its companions follow it.
inline constexpr std::array<RelocatedEntry, 4> RELOCATED_ENTRIES{{
    {"varelix.db", false},
    {"varelix.db-wal", false},
    {"varelix.db-shm", false},
    {"auth", true},
}};

inline constexpr std::string_view DATABASE_FILE_NAME = "varelix.db";
inline constexpr std::string_view commands_storage_target = "varelix_desktop_lib::commands::storage";

} // namespace varelix
