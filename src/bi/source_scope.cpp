// Building a request's source access policy.
#include "bi/source_scope.h"

namespace varelix::bi {

// Turns the user's grants and the application's own folders into the policy that
// authorize_source_file consults. The callback shares ownership of the scope and asks it at each
// check, whereas both root lists are copies taken here.
std::expected<SourceAccessPolicy, BiError> source_access_policy(std::shared_ptr<SourceFileScope> scope,
                                                                StorageState const& storage) {
    if (!scope)
        return std::unexpected(BiError::internal("fs scope unavailable"));
    SourceAccessPolicy policy;
    policy.scope_allows = [scope](std::filesystem::path const& path) { return scope->allows(path); };
    policy.denied_roots = own_folders(storage);
    policy.denied_roots.insert(policy.denied_roots.end(), scope->denied_folders.begin(), scope->denied_folders.end());
    policy.allowed_roots = {sample_folder(storage.app_dir)};
    return policy;
}

} // namespace varelix::bi
