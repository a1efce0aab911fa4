// The spreadsheet store's texts and kinds (see tabrio_error.h).
#include "tabrio/tabrio_error.h"

#include <utility>

namespace varelix::tabrio {

// Supplies the two halves of an error answer: the message pattern and the CommandError kind.
// tabrio_error() in the header calls both functions with the same value, then runs the pattern
// through fmt with the caller's arguments. Because the pattern is chosen at run time, the compiler
// can't check arguments against placeholders: too few throw fmt::format_error, surplus ones are
// silently dropped. Changing the number or order of placeholders in a text therefore means
// changing each caller that raises it. Neither function keeps state, so there is no order of calls
// to respect.
std::string_view tabrio_error_text(TabrioError error) {
    switch (error) {
    case TabrioError::EmptyId: return "empty id";
    case TabrioError::EmptySheetId: return "empty sheet_id";
    case TabrioError::EmptySpreadsheetId: return "empty spreadsheet_id";
    case TabrioError::NameEmpty: return "name must not be empty";
    case TabrioError::NameTooLong: return "name too long (max {})";
    case TabrioError::SheetNameEmpty: return "sheet name must not be empty";
    case TabrioError::SheetNameTooLong: return "sheet name too long (max {})";
    case TabrioError::EmptyOrderedList: return "empty ordered list";
    // The sheet comes first and the spreadsheet second; swapped arguments would still format
    // without complaint, since both are plain text.
    case TabrioError::SheetNotInSpreadsheet: return "sheet {} does not belong to spreadsheet {}";
    case TabrioError::LastSheet: return "cannot delete the last sheet of a spreadsheet";
    case TabrioError::RowColNegative: return "row and col must be >= 0";
    case TabrioError::RowCountRange: return "row_count must be in 1..={} (got {})";
    case TabrioError::ColCountRange: return "col_count must be in 1..={} (got {})";
    case TabrioError::ColorIdRange: return "color_id must be in 1..=8 (got {})";
    case TabrioError::BgColorIdRange: return "bg_color_id must be in 1..=8 (got {})";
    // Doubled braces are fmt's escape for literal ones, so {{6}} reaches the reader as {6}. The
    // two single pairs take the field's name and the value received. Undoubled, {6} would ask for
    // a seventh argument and throw.
    case TabrioError::HexColor: return "{} must match ^#[0-9a-fA-F]{{6}}$ (got {})";
    case TabrioError::FontWeight: return "font_weight must be normal|bold (got '{}')";
    case TabrioError::FontStyle: return "font_style must be normal|italic (got '{}')";
    case TabrioError::TextAlign: return "text_align must be left|center|right (got '{}')";
    case TabrioError::NumberFormat: return "number_format must be general|number|currency|percent|date (got '{}')";
    case TabrioError::DataType: return "invalid data_type '{}' (allowed: text, number, date, boolean, formula)";
    // Three arguments in this order: what is too long, its size, the limit. With "value", 12 and
    // 10 it reads "cell value too long (12 bytes, max 10 bytes of UTF-8)". The unit is bytes, so
    // an accented letter weighs more than one.
    case TabrioError::CellTextTooLong: return "cell {} too long ({} bytes, max {} bytes of UTF-8)";
    case TabrioError::CellRangeEmpty: return "CellRange must have row_to > row_from and col_to > col_from";
    // This text takes no argument, yet it still passes through fmt, which is why {1,40} has to be
    // written with doubled braces.
    case TabrioError::SettingKey: return "setting key must match ^[a-z_]{{1,40}}$";
    case TabrioError::SettingValueTooLarge: return "setting value too large ({} bytes, max {})";
    case TabrioError::SettingValueNotJson: return "setting value is not valid JSON: {}";
    case TabrioError::CountRange: return "count must be in 1..={} (got {})";
    case TabrioError::IndexRange: return "index must be in 0..{} (got {})";
    case TabrioError::TooManyWrites: return "too many writes (max {})";
    // Four arguments: row, column, then the row and column bounds. 5, 2, 5 and 3 give "cell (5,2)
    // out of bounds (rows 0..5, cols 0..3)".
    case TabrioError::CellOutOfBounds: return "cell ({},{}) out of bounds (rows 0..{}, cols 0..{})";
    case TabrioError::InsertionPastLimit: return "insertion would push existing data beyond the sheet limit ({})";
    case TabrioError::DataTooFar: return "stored data lies too far to be moved";
    case TabrioError::RangeNameMustStart: return "name must start with a letter or '_' (got '{}')";
    case TabrioError::RangeNameChars: return "name must contain only [A-Za-z0-9_] (invalid char '{}')";
    case TabrioError::RangeNameReserved: return "name '{}' is reserved (formula function or boolean)";
    case TabrioError::RangeNameCellAddress: return "name '{}' looks like a cell address";
    case TabrioError::RangeNameExists: return "name '{}' already exists in this spreadsheet";
    case TabrioError::RangeRefEmpty: return "range_ref must not be empty";
    case TabrioError::RangeRefMultiSheet: return "multi-sheet ref 'Sheet!A1' not supported V1";
    case TabrioError::RangeRefShape: return "range_ref invalid (expected 'A1' or 'A1:Z99')";
    case TabrioError::RangeRefCell: return "range_ref invalid cell ref '{}'";
    // Filled with the id, "s1" gives "sheet s1"; not_found_id() in the header answers the bare id
    // instead, so the two are not interchangeable.
    case TabrioError::SheetNotFound: return "sheet {}";
    case TabrioError::SpreadsheetNotFound: return "spreadsheet {}";
    case TabrioError::SetCellMiss: return "set_cell post-upsert miss";
    case TabrioError::SheetVanished: return "sheet vanished during structural change";
    case TabrioError::EmptySnapshotId: return "empty snapshot_id";
    case TabrioError::SnapshotNotFound: return "snapshot {}";
    case TabrioError::SnapshotLabelTooLong: return "snapshot label too long";
    case TabrioError::SnapshotPayloadUnreadable: return "parse snapshot payload: {}";
    case TabrioError::DuplicateNameEmpty: return "spreadsheet name must not be empty";
    case TabrioError::SourceHasNoSheets: return "spreadsheet has no sheets";
    case TabrioError::AutoSheetMissing: return "auto sheet not created";
    case TabrioError::VanishedAfterDuplication: return "spreadsheet vanished after duplication";
    case TabrioError::TemplateNotFound: return "template {}";
    case TabrioError::TemplateHasNoSheets: return "template has no sheets";
    case TabrioError::TemplateNameEmpty: return "spreadsheet_name must not be empty";
    // Takes the template's id, the sheet's name and the address as written in the registry, so the
    // faulty entry can be found from the message alone.
    case TabrioError::TemplateCellAddress: return "template '{}' sheet '{}': invalid cell address '{}'";
    case TabrioError::TemplateMetadataAddress: return "template '{}' sheet '{}': invalid metadata address '{}'";
    case TabrioError::VanishedAfterCreation: return "spreadsheet vanished after creation";
    case TabrioError::TemplateRegistryUnreadable: return "template registry unreadable: {}";
    }
    // Reached only if a value has no case above, which is undefined behaviour. Leaving out a
    // default lets the compiler warn when a new enumerator lacks its text; adding one would
    // silence that.
    std::unreachable();
}

// Sorts errors into three kinds: a named thing that doesn't exist, a failure inside the store or
// its own data, and a request that is refused.
CommandError::Kind tabrio_error_kind(TabrioError error) {
    switch (error) {
    case TabrioError::SheetNotFound:
    case TabrioError::SpreadsheetNotFound:
    case TabrioError::SnapshotNotFound:
    case TabrioError::TemplateNotFound: return CommandError::Kind::NotFound;
    case TabrioError::SetCellMiss:
    case TabrioError::SheetVanished:
    case TabrioError::SnapshotPayloadUnreadable:
    case TabrioError::SourceHasNoSheets:
    case TabrioError::AutoSheetMissing:
    case TabrioError::VanishedAfterDuplication:
    case TabrioError::TemplateHasNoSheets:
    // Template addresses come from the registry compiled into the program, not from the caller, so
    // a bad one is Internal rather than InvalidInput.
    case TabrioError::TemplateCellAddress:
    case TabrioError::TemplateMetadataAddress:
    case TabrioError::VanishedAfterCreation:
    case TabrioError::TemplateRegistryUnreadable: return CommandError::Kind::Internal;
    // Unlike the text switch, this one has a default: a new enumerator silently becomes
    // InvalidInput unless it is listed above.
    default: return CommandError::Kind::InvalidInput;
    }
}

} // namespace varelix::tabrio
