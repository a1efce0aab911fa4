// set_storage_pointer / reset_storage_pointer.
#include "storage/pointer_switch.h"

#include "storage/storage_entries.h"
#include "storage/storage_error.h"
#include "storage/storage_info.h"
#include "storage/storage_pointer.h"
#include "logfile/log.h"

#include <system_error>

namespace varelix {

// Changes which data folder storage.json names, without moving data: one function writes a new
// target, the other deletes the file so that the default applies again. Both take the state as
// const, so the folders it records stay as they were. Each checks its preconditions before
// touching the file and logs only after the change succeeded.
std::expected<void, AppError> set_storage_pointer(StorageState const& state, std::string const& new_path) {
    if (new_path.empty() || new_path.front() != '/')
        return std::unexpected(storage_error(StorageError::PointerNotAbsolute));
    // Keeps is_directory from throwing; a path that cannot be examined answers false and gets the
    // same refusal as a missing folder.
    std::error_code ec;
    // The system reads a path only up to a NUL byte: "/srv\0x" would pass for "/srv".
    if (new_path.find('\0') != std::string::npos || !std::filesystem::is_directory(new_path, ec))
        return std::unexpected(storage_error(StorageError::PointerNotAFolder, new_path));
    auto written = write_storage_pointer(state.app_dir, new_path);
    if (!written)
        return written;
    log::info(commands_storage_target,
              "Pointeur storage.json corrigé vers {} — fermeture de l'application (relance manuelle)", new_path);
    return {};
}

std::expected<void, AppError> reset_storage_pointer(StorageState const& state) {
    if (!state.is_custom)
        return std::unexpected(storage_error(StorageError::AlreadyDefault));
    auto pointer = state.app_dir / "storage.json";
    // An absent file skips the deletion and still ends in success, since the wanted result is
    // already there.
    if (entry_exists(pointer)) {
        std::error_code ec;
        std::filesystem::remove(pointer, ec);
        if (ec)
            return std::unexpected(AppError::internal(ec.message()));
    }
    log::info(commands_storage_target, "Pointeur storage.json supprimé (retour au défaut {}) — fermeture de l'application",
              path_text(state.default_data_dir));
    return {};
}

} // namespace varelix
