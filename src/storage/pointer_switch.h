// Pointing the next start at another data folder, or back at the default one, without
// moving any data. The running program keeps its folders; the caller ends the application
// once the pointer has changed.
#pragma once

#include "context/storage_state.h"
#include "core/app_error.h"

#include <expected>
#include <string>

namespace varelix {

// `new_path` is used exactly as sent. InvalidInput when it is not absolute or not an
// existing folder (links followed); the writer's error when storage.json cannot be
// replaced, in which case the old pointer stays. Nothing is looked at inside the folder.
[[nodiscard]] std::expected<void, AppError> set_storage_pointer(StorageState const& state, std::string const& new_path);

// InvalidInput when no custom folder is in use (nothing deleted); Internal with the
// system's text when storage.json exists and cannot be deleted. A pointer already gone is
// fine. The custom folder's data stays where it is.
[[nodiscard]] std::expected<void, AppError> reset_storage_pointer(StorageState const& state);

} // namespace varelix
