// check_residual_cleanup and remove_residuals.
#include "storage/residual_cleanup.h"

#include "logfile/log.h"
#include "storage/path_compare.h"
#include "storage/remove_with_retry.h"
#include "storage/storage_entries.h"
#include "storage/storage_error.h"
#include "storage/storage_info.h"

#include <system_error>

namespace varelix {

// Guards and performs the deletion of leftovers in the default folder. This check looks at the
// folders as a whole and only refuses; remove_residuals does not call it, but tests each entry
// against the folder in use through touches_folder_in_use before deleting it.
std::expected<void, AppError> check_residual_cleanup(StorageState const& state) {
    if (!state.is_custom)
        return std::unexpected(storage_error(StorageError::NothingToClean));
    // A pointer may name the default folder through a link or a second mount: comparing the
    // texts alone would let the clean-up delete the live database.
    if (same_location(state.default_data_dir, state.data_dir))
        return std::unexpected(storage_error(StorageError::DefaultIsCurrent));
    return {};
}

bool touches_folder_in_use(std::filesystem::path const& entry, std::filesystem::path const& data_dir) {
    auto entry_path = normalize_for_compare(entry);
    auto data_path = normalize_for_compare(data_dir);
    // same_location gets the raw paths and can also match by device and inode; the two lies_inside
    // calls need the resolved forms. With data in "/d/auth/x", the entry "/d/auth" contains it and
    // is kept.
    return same_location(entry, data_dir) || lies_inside(data_path, entry_path) || lies_inside(entry_path, data_path);
}

uint32_t remove_residuals(std::filesystem::path const& default_dir, std::filesystem::path const& data_dir) {
    uint32_t removed = 0;
    for (auto name : RESIDUAL_NAMES) {
        auto entry = default_dir / name;
        if (!entry_exists(entry))
            continue;
        if (touches_folder_in_use(entry, data_dir)) {
            log::warn(commands_storage_target, "Cleanup résidus : {} gardé, il touche le dossier en usage", name);
            continue;
        }
        std::error_code ec;
        // Links are followed here, so a link to a folder counts as Folder; remove_all then deletes
        // just the link.
        bool is_folder = std::filesystem::is_directory(entry, ec);
        remove_with_retry(entry, is_folder ? EntryKind::Folder : EntryKind::File);
        // remove_with_retry reports no result, so looking again is how a stubborn entry stays out
        // of the count.
        if (!entry_exists(entry))
            ++removed;
    }
    log::info(commands_storage_target, "Cleanup résidus terminé : {} item(s) supprimé(s)", removed);
    return removed;
}

} // namespace varelix
