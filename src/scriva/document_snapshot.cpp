// Version records: the row mapping.
#include "scriva/document_snapshot.h"

#include "db/read_columns.h"

namespace varelix::scriva {

// Fills a version by position, so the arguments must stay in step with snapshot_columns; a failed
// read returns its error instead of a partial record.
std::expected<DocumentSnapshot, AppError> map_snapshot_row(db::Row const& row) {
    DocumentSnapshot s;
    auto read = db::read_columns(row, s.id, s.document_id, s.title, s.content_json, s.content_text, s.label,
                                 s.snapshot_at, s.kind);
    if (!read)
        return std::unexpected(read.error());
    return s;
}

} // namespace varelix::scriva
