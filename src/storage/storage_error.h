// Every refusal and failure of the storage commands that has a text of its own. They all
// travel as AppError (kind and French text); this table is the one place they are spelled.
#pragma once

#include "core/app_error.h"

#include <string_view>

namespace varelix {

enum class StorageError {
    PointerNotAbsolute,    // set_pointer: empty or relative path
    PointerNotAFolder,     // set_pointer: {path}
    AlreadyDefault,        // reset_pointer: no custom folder in use
    NothingToClean,        // cleanup: no custom folder in use
    DefaultIsCurrent,      // cleanup: the default folder is the folder in use
    NewPathNotAbsolute,    // relocate
    SameFolder,            // relocate
    NewInsideCurrent,      // relocate
    CurrentInsideNew,      // relocate
    TargetNotCreated,      // relocate: {system text}
    TargetNotAFolder,      // relocate
    TargetNotWritable,     // relocate: {system text}
    TargetHoldsData,       // relocate
    CopyFailed,            // relocate: {entry name}, {system text}
    DatabaseStillInUse,    // relocate: the pool of the ended session did not go away
    DatabaseNotCheckpointed, // relocate: {detail}
    CopyNotVerified,       // relocate: {detail}
};

// The error with its kind and text; `first` and `second` fill the placeholders, in order.
[[nodiscard]] AppError storage_error(StorageError error, std::string_view first = {}, std::string_view second = {});

} // namespace varelix
