// key_files_missing and is_valid_email.
#include "auth/account_checks.h"

#include "core/unicode_text.h"

#include <sys/stat.h>

namespace varelix {

namespace {

// Answers two questions about an account from simple evidence: whether either key file is missing,
// by asking the system for its metadata, and whether an address has a plausible shape, by
// splitting it at the first "@".
bool has_white_space(std::string_view text) {
    // A text holds white space when trimming it or splitting it changes anything.
    auto words = split_white_space(text);
    // The count is tested first, so words[0] exists when it is read.
    return words.size() != 1 || words[0].size() != text.size();
}

bool metadata_readable(std::filesystem::path const& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

bool key_files_missing(std::filesystem::path const& auth_dir) {
    return !metadata_readable(auth_dir / "key_envelopes.json") || !metadata_readable(auth_dir / "argon2_params.json");
}

bool is_valid_email(std::string_view text) {
    auto at = text.find('@');
    if (at == std::string_view::npos)
        return false;
    auto local = text.substr(0, at);
    auto domain = text.substr(at + 1);
    if (local.empty() || has_white_space(local))
        return false;
    if (domain.empty() || has_white_space(domain))
        return false;
    // The domain needs a dot inside it: "b.fr" passes, while "b", ".fr" and "b." do not.
    return domain.find('.') != std::string_view::npos && domain.front() != '.' && domain.back() != '.';
}

} // namespace varelix
