// Version records: row mapping, JSON form and the reading of the create record.
#include "scriva/document_snapshot.h"

#include "core/json_util.h"
#include "db/read_columns.h"
#include "ipc/record_reader.h"

namespace varelix::scriva {

std::expected<DocumentSnapshot, AppError> map_snapshot_row(db::Row const& row) {
    DocumentSnapshot s;
    auto read = db::read_columns(row, s.id, s.document_id, s.title, s.content_json, s.content_text, s.label,
                                 s.snapshot_at, s.kind);
    if (!read)
        return std::unexpected(read.error());
    return s;
}

nlohmann::ordered_json snapshot_json(DocumentSnapshot const& s) {
    nlohmann::ordered_json out;
    out["id"] = s.id;
    out["document_id"] = s.document_id;
    out["title"] = s.title;
    out["content_json"] = s.content_json;
    out["content_text"] = or_null(s.content_text);
    out["label"] = or_null(s.label);
    out["snapshot_at"] = s.snapshot_at;
    out["kind"] = s.kind;
    return out;
}

std::expected<DocumentSnapshotInput, ArgError> read_snapshot_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "DocumentSnapshotInput");
    if (!record)
        return std::unexpected(record.error());
    auto document_id = record->text("document_id");
    if (!document_id)
        return std::unexpected(document_id.error());
    auto label = record->optional_text("label");
    if (!label)
        return std::unexpected(label.error());
    auto kind = record->optional_text("kind");
    if (!kind)
        return std::unexpected(kind.error());
    return DocumentSnapshotInput{std::move(*document_id), std::move(*label), std::move(*kind)};
}

} // namespace varelix::scriva
