// The document module's wire: its records read out of the arguments with the calling
// convention's reasons, and its JSON forms with the keys in the order the front end reads.
#include "scriva/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

namespace varelix::scriva {

// ordered_json writes keys in the order they were first assigned, so the order of these lines is
// the order on the wire.
nlohmann::ordered_json document_json(Document const& d) {
    nlohmann::ordered_json out;
    out["id"] = d.id;
    out["title"] = d.title;
    // Goes out as a JSON string holding JSON text, not as a nested object, so the receiver has to
    // parse it a second time.
    out["content_json"] = d.content_json;
    // or_null keeps the key present with null when the member is absent, so the record has the
    // same keys for every document.
    out["content_text"] = or_null(d.content_text);
    out["color_id"] = or_null(d.color_id);
    out["color_hex"] = or_null(d.color_hex);
    out["created_at"] = d.created_at;
    out["updated_at"] = d.updated_at;
    out["deleted_at"] = or_null(d.deleted_at);
    out["page_properties"] = or_null(d.page_properties);
    return out;
}

// Members are read one after the other and the first failure is returned, so the order of the
// reads decides which error is reported when several members are wrong.
std::expected<DocumentInput, ArgError> read_document_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "DocumentInput");
    if (!record)
        return std::unexpected(record.error());
    DocumentInput input;
    auto title = record->text("title");
    if (!title)
        return std::unexpected(title.error());
    auto content_json = record->text("content_json");
    if (!content_json)
        return std::unexpected(content_json.error());
    // The only member that may be left out; title and content_json are read as required text.
    auto content_text = record->optional_text("content_text");
    if (!content_text)
        return std::unexpected(content_text.error());
    input.title = std::move(*title);
    input.content_json = std::move(*content_json);
    input.content_text = std::move(*content_text);
    return input;
}

// Builds a partial update, in which each member must be able to say "leave as it is". Nothing is
// placed in the patch until every member has been read, so a bad one never yields half a patch.
std::expected<DocumentPatch, ArgError> read_document_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "DocumentPatch");
    if (!record)
        return std::unexpected(record.error());
    DocumentPatch patch;
    // Title and content: null reads as "leave", like an absent key.
    auto title = record->optional_text("title");
    if (!title)
        return std::unexpected(title.error());
    auto content_json = record->optional_text("content_json");
    if (!content_json)
        return std::unexpected(content_json.error());
    // From here on null no longer means "leave": the change readers keep an absent key apart from
    // an explicit null. {} leaves color_id alone, while {"color_id": null} is a change of its own.
    auto content_text = record->text_change("content_text");
    if (!content_text)
        return std::unexpected(content_text.error());
    auto color_id = record->int64_change("color_id");
    if (!color_id)
        return std::unexpected(color_id.error());
    auto color_hex = record->text_change("color_hex");
    if (!color_hex)
        return std::unexpected(color_hex.error());
    auto page_properties = record->text_change("page_properties");
    if (!page_properties)
        return std::unexpected(page_properties.error());
    patch.title = std::move(*title);
    patch.content_json = std::move(*content_json);
    patch.content_text = std::move(*content_text);
    patch.color_id = *color_id;
    patch.color_hex = std::move(*color_hex);
    patch.page_properties = std::move(*page_properties);
    return patch;
}

// Writes content_json exactly as the record holds it: with references for a version from
// list_snapshots, with the data put back for one from get_snapshot.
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

// Checks only the shape of the arguments. Whether the id is empty or the kind is known is decided
// later by create_snapshot, which reports it as a command error rather than an argument error.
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
    // The values are matched by position. Label and kind are both optional texts, so swapping them
    // would still compile.
    return DocumentSnapshotInput{std::move(*document_id), std::move(*label), std::move(*kind)};
}

// The bare id, without JSON quotes or an enclosing object, despite the name.
std::string profile_json(WritingProfile profile) { return std::string(writing_profile_id(profile)); }

// Order and duplicates are kept: ["romancier", "romancier"] gives two entries, and an empty list
// gives an empty vector.
std::expected<std::vector<WritingProfile>, ArgError> read_profiles(Args const& args, std::string_view key) {
    auto texts = args.text_list(key);
    if (!texts)
        return std::unexpected(texts.error());
    std::vector<WritingProfile> profiles;
    for (auto const& text : *texts) {
        auto profile = writing_profile_from_id(text);
        // The first unknown id ends the read with a reason that quotes it, and the profiles
        // already converted are dropped.
        if (!profile)
            return std::unexpected(args.invalid(key, unknown_profile_reason(text)));
        profiles.push_back(*profile);
    }
    return profiles;
}

} // namespace varelix::scriva
