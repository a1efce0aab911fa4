// Every text the spreadsheet store answers with, in one table: the front end shows them as
// developer messages, so they are English and fixed byte for byte. A placeholder {} is
// filled by tabrio_error() in the order the text names it.
#pragma once

#include "core/app_error.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace varelix::tabrio {

enum class TabrioError {
    EmptyId,
    EmptySheetId,
    EmptySpreadsheetId,
    NameEmpty,
    NameTooLong,
    SheetNameEmpty,
    SheetNameTooLong,
    EmptyOrderedList,
    SheetNotInSpreadsheet,
    LastSheet,
    RowColNegative,
    RowCountRange,
    ColCountRange,
    ColorIdRange,
    BgColorIdRange,
    HexColor,
    FontWeight,
    FontStyle,
    TextAlign,
    NumberFormat,
    DataType,
    CellTextTooLong,
    CellRangeEmpty,
    SettingKey,
    SettingValueTooLarge,
    SettingValueNotJson,
    CountRange,
    IndexRange,
    TooManyWrites,
    CellOutOfBounds,
    InsertionPastLimit,
    DataTooFar,
    RangeNameMustStart,
    RangeNameChars,
    RangeNameReserved,
    RangeNameCellAddress,
    RangeNameExists,
    RangeRefEmpty,
    RangeRefMultiSheet,
    RangeRefShape,
    RangeRefCell,
    SheetNotFound,
    SpreadsheetNotFound,
    SetCellMiss,
    SheetVanished,
    EmptySnapshotId,
    SnapshotNotFound,
    SnapshotLabelTooLong,
    SnapshotPayloadUnreadable,
    DuplicateNameEmpty,
    SourceHasNoSheets,
    AutoSheetMissing,
    VanishedAfterDuplication,
    TemplateNotFound,
    TemplateHasNoSheets,
    TemplateNameEmpty,
    TemplateCellAddress,
    TemplateMetadataAddress,
    VanishedAfterCreation,
    TemplateRegistryUnreadable,
};

// The format text of each error; one switch, no default.
[[nodiscard]] std::string_view tabrio_error_text(TabrioError error);
[[nodiscard]] CommandError::Kind tabrio_error_kind(TabrioError error);

template <typename... Args>
[[nodiscard]] CommandError tabrio_error(TabrioError error, Args&&... args) {
    return CommandError{tabrio_error_kind(error),
                        fmt::format(fmt::runtime(tabrio_error_text(error)), std::forward<Args>(args)...)};
}

// NotFound whose message is the id exactly as received.
[[nodiscard]] inline CommandError not_found_id(std::string_view id) { return CommandError::not_found(std::string(id)); }

} // namespace varelix::tabrio
