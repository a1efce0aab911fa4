// Managed state of the account layer: where the key files and the database live. The open
// session joins it when accounts are built.
#pragma once

#include <filesystem>

namespace varelix {

struct AuthState {
    std::filesystem::path auth_dir; // data folder / "auth"
    std::filesystem::path db_path;  // data folder / "varelix.db"
};

} // namespace varelix
