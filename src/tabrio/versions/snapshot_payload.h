// The whole-workbook version payload as text: the compact writer and the strict reader
// that the restore uses. Other readers (the automatic-version check) parse it as plain
// JSON and look only at the members they name.
#pragma once

#include "core/app_error.h"
#include "core/json_text.h"
#include "tabrio/cell_text.h"
#include "tabrio/records.h"

#include <expected>
#include <string>
#include <string_view>

namespace varelix::tabrio {

// The payload text written in its order as its parts come: the workbook and its sheets,
// then the cells one by one (a builder streams them from the store rather than hold a
// hundred thousand records), the formatting the same way or from records, then the other
// optional parts.
class SnapshotPayloadText {
public:
    SnapshotPayloadText(Spreadsheet const& spreadsheet, std::vector<Sheet> const& sheets, size_t reserve_bytes = 0);

    void cell(CellFields const& cell);
    // Closes the cells and opens the formatting, written then row by row rather than from
    // the records of finish()'s `parts`.
    void begin_formatting();
    void formatting(CellMetadata const& metadata);
    // The text written since the start or the last forget_written() (see JsonText).
    [[nodiscard]] std::string_view written() const { return m_out.written(); }
    void forget_written() { m_out.forget_written(); }
    // Where the payload's content (all but its "spreadsheet" member) starts in the text.
    [[nodiscard]] size_t content_from() const { return m_content_from; }
    // Whether a text written so far was not UTF-8.
    [[nodiscard]] bool failed() const { return m_out.failed(); }
    // Closes the cells (or the formatting written row by row) and writes the optional parts
    // of `parts` that are present. Internal
    // "serialize snapshot: {}" when a text was not UTF-8, named from the records of
    // `parts` (its workbook, sheets, cells and optional parts). Answers the text not yet
    // forgotten.
    [[nodiscard]] std::expected<std::string, CommandError> finish(SnapshotPayload const& parts);

private:
    JsonText m_out;
    size_t m_content_from = 0;
    bool m_formatting_streamed = false;
};

// spreadsheet, sheets, cells, then each of cell_metadata, sheet_settings and
// spreadsheet_settings only when present ([] when empty); no white space.
// Internal "serialize snapshot: {}" when the writer fails.
[[nodiscard]] std::expected<std::string, CommandError> write_snapshot_payload_json(SnapshotPayload const& payload);

// Exactly one JSON object; "spreadsheet", "sheets" and "cells" required, the three other
// lists may be absent or null. A key given twice, a required key missing, a wrong type or
// an integer with a fraction or beyond 64 bits refuses the whole text with the reason.
[[nodiscard]] std::expected<SnapshotPayload, std::string> read_snapshot_payload(std::string_view text);

} // namespace varelix::tabrio
