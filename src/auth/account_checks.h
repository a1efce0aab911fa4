// Two checks shared by the account operations: is there an account (both key files), and
// is an e-mail address well formed.
#pragma once

#include <filesystem>
#include <string_view>

namespace varelix {

// True when key_envelopes.json or argon2_params.json is not in `auth_dir` (metadata only;
// nothing is opened).
[[nodiscard]] bool key_files_missing(std::filesystem::path const& auth_dir);

// For a text already trimmed and lower-cased: a non-empty local part and a domain without
// White_Space, holding a dot, neither beginning nor ending with one, split at the first "@".
[[nodiscard]] bool is_valid_email(std::string_view text);

} // namespace varelix
