// Version records: row mapping, JSON form and the reading of the create record.
#include "scriva/document_snapshot.h"

#include "core/json_util.h"
#include "scriva/record_reader.h"

namespace varelix::scriva {

std::expected<DocumentSnapshot, AppError> map_snapshot_row(db::Row const& row) {
    DocumentSnapshot s;
    std::string* texts[] = {&s.id, &s.document_id, &s.title, &s.content_json};
    for (size_t i = 0; i < 4; ++i) {
        auto text = row.get<std::string>(i);
        if (!text)
            return std::unexpected(text.error());
        *texts[i] = std::move(*text);
    }
    auto content_text = row.get<std::optional<std::string>>(4);
    if (!content_text)
        return std::unexpected(content_text.error());
    auto label = row.get<std::optional<std::string>>(5);
    if (!label)
        return std::unexpected(label.error());
    auto snapshot_at = row.get<int64_t>(6);
    if (!snapshot_at)
        return std::unexpected(snapshot_at.error());
    auto kind = row.get<std::string>(7);
    if (!kind)
        return std::unexpected(kind.error());
    s.content_text = std::move(*content_text);
    s.label = std::move(*label);
    s.snapshot_at = *snapshot_at;
    s.kind = std::move(*kind);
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
