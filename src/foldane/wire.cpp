// Argument readers and reply writers of the explorer commands.
#include "foldane/wire.h"

#include "core/json_util.h"

#include <array>
#include <utility>

namespace varelix::foldane {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Turns command arguments into typed values and typed results into JSON. A reader fetches its
// argument by key, passes on the ArgError if that fails, then checks shape before content and
// stops at the first fault. The name tables serve both to match a wire name and to list the
// accepted ones in the refusal, so a new entry reaches both. The writers keep no state; they use
// ordered_json, so members go out in the order written here.
constexpr std::array<std::pair<std::string_view, FlatViewSortBy>, 5> SORT_BY_NAMES{{
    {"name", FlatViewSortBy::Name},
    {"path", FlatViewSortBy::Path},
    {"modified", FlatViewSortBy::Modified},
    {"size", FlatViewSortBy::Size},
    {"type", FlatViewSortBy::Type},
}};
constexpr std::array<std::pair<std::string_view, FlatViewSortDir>, 2> SORT_DIR_NAMES{{
    {"asc", FlatViewSortDir::Asc},
    {"desc", FlatViewSortDir::Desc},
}};
constexpr std::array<std::pair<std::string_view, ScopeKind>, 3> SCOPE_KIND_NAMES{{
    {"all_disks", ScopeKind::AllDisks},
    {"disk", ScopeKind::Disk},
    {"folder_recursive", ScopeKind::FolderRecursive},
}};

// "unknown variant `x`, expected one of `a`, `b`, `c`".
template <typename Names>
std::string unknown_variant(std::string_view found, Names const& names) {
    // With SORT_DIR_NAMES and "up" this gives: unknown variant `up`, expected one of `asc`,
    // `desc`. The names follow table order.
    std::string reason = "unknown variant `" + std::string(found) + "`, expected one of ";
    bool first = true;
    for (auto const& [name, value] : names) {
        reason += (first ? "`" : ", `") + std::string(name) + "`";
        first = false;
    }
    return reason;
}

// T is named by the caller because it appears only in the return type; Names is deduced from the
// table. The match is exact, so "ASC" is refused where "asc" is taken.
template <typename T, typename Names>
std::expected<T, ArgError> read_choice(Args const& args, std::string_view key, Names const& names) {
    auto text = args.text(key);
    if (!text)
        return std::unexpected(text.error());
    for (auto const& [name, value] : names)
        if (name == *text)
            return value;
    return std::unexpected(args.invalid(key, unknown_variant(*text, names)));
}

// Shared by both wire forms of a scope. A null value pointer means the member was absent, while a
// pointer to JSON null means it was sent as null; the two lead to different errors for "disk" and
// "folder_recursive".
std::expected<SearchScope, ArgError> scope_of(Args const& args, std::string_view key, Json const& kind,
                                              Json const* value) {
    if (!kind.is_string())
        return std::unexpected(args.invalid_type(key, kind, "variant identifier"));
    auto name = kind.get<std::string>();
    // The kind is settled before value is looked at, so an unknown kind is reported as such even
    // when value is wrong too.
    for (auto const& [wire, scope_kind] : SCOPE_KIND_NAMES) {
        if (wire != name)
            continue;
        if (scope_kind == ScopeKind::AllDisks) {
            if (value && !value->is_null())
                return std::unexpected(args.invalid_type(key, *value, "unit variant"));
            // The default SearchScope is already AllDisks with an empty value.
            return SearchScope{};
        }
        if (!value)
            return std::unexpected(args.invalid(key, "missing field `value`"));
        if (!value->is_string())
            return std::unexpected(args.invalid_type(key, *value, "a string"));
        // The text is taken as sent: an empty string or a folder that does not exist passes this
        // reader.
        return SearchScope{scope_kind, value->get<std::string>()};
    }
    return std::unexpected(args.invalid(key, unknown_variant(name, SCOPE_KIND_NAMES)));
}

} // namespace

std::expected<SearchScope, ArgError> read_search_scope(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    // The pair form, such as ["disk", root]. Both places must be filled, so ["all_disks", null] is
    // read but ["all_disks"] is refused with "invalid length 1", whereas the object form may leave
    // value out.
    if (value->is_array()) {
        if (value->size() != 2)
            return std::unexpected(args.invalid(key, "invalid length " + std::to_string(value->size()) +
                                                         ", expected tuple of 2 elements"));
        return scope_of(args, key, (*value)[0], &(*value)[1]);
    }
    if (!value->is_object())
        return std::unexpected(args.invalid_type(key, *value, "adjacently tagged enum SearchScope"));
    // Must come before the subscript below: in nlohmann::json, [] with an absent key is undefined
    // on a const object and inserts a null on a mutable one.
    if (!value->contains("kind"))
        return std::unexpected(args.invalid(key, "missing field `kind`"));
    // find keeps absence apart from null. {"kind": "disk"} gives "missing field `value`"; with
    // "value": null it gives a type error instead.
    auto found = value->find("value");
    return scope_of(args, key, (*value)["kind"], found == value->end() ? nullptr : &*found);
}

std::expected<FileCategory, ArgError> read_category(Args const& args, std::string_view key) {
    auto text = args.text(key);
    if (!text)
        return std::unexpected(text.error());
    if (auto category = category_from_name(*text))
        return *category;
    // This list is written by hand, not built from a table, so a name added to category_from_name
    // has to be added here as well.
    return std::unexpected(args.invalid(
        key, "unknown variant `" + *text +
                 "`, expected one of `all`, `documents`, `images`, `videos`, `audio`, `code`, `archives`, `others`"));
}

std::expected<FlatViewSortBy, ArgError> read_sort_by(Args const& args, std::string_view key) {
    return read_choice<FlatViewSortBy>(args, key, SORT_BY_NAMES);
}

std::expected<FlatViewSortDir, ArgError> read_sort_dir(Args const& args, std::string_view key) {
    return read_choice<FlatViewSortDir>(args, key, SORT_DIR_NAMES);
}

// Members are checked in the order name, dataUrl, ratio, and the first fault is the one answered:
// {"ratio": 1} reports the missing `name`.
std::expected<SignatureInput, ArgError> read_signature_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_object())
        return std::unexpected(args.invalid_type(key, *value, "struct SignatureInput"));
    SignatureInput input;
    // member is a char pointer, so the assignment below wraps it in a string_view to compare its
    // characters rather than its address.
    for (auto member : {"name", "dataUrl"}) {
        if (!value->contains(member))
            return std::unexpected(args.invalid(key, "missing field `" + std::string(member) + "`"));
        auto const& text = (*value)[member];
        if (!text.is_string())
            return std::unexpected(args.invalid_type(key, text, "a string"));
        (std::string_view(member) == "name" ? input.name : input.data_url) = text.get<std::string>();
    }
    if (!value->contains("ratio"))
        return std::unexpected(args.invalid(key, "missing field `ratio`"));
    auto const& ratio = (*value)["ratio"];
    // Integers count as numbers too: a ratio sent as 2 is read as 2.0. The range is not checked
    // here.
    if (!ratio.is_number())
        return std::unexpected(args.invalid_type(key, ratio, "f64"));
    input.ratio = ratio.get<double>();
    return input;
}

// scan_result_json writes these same six members by hand in the same order, so a change to an
// entry's form belongs in both places.
OrderedJson fs_entry_json(FsEntry const& entry) {
    return {{"name", entry.name},
            {"canonical_path", entry.canonical_path},
            {"kind", entry.kind == EntryKind::Folder ? "folder" : "file"},
            {"size", or_null(entry.size)},
            {"mtime", entry.mtime},
            {"ext", or_null(entry.ext)}};
}

OrderedJson cloud_folder_json(CloudFolder const& folder) {
    return {{"label", folder.label}, {"root_path", folder.root_path}, {"kind", folder.kind}};
}

// A listing can hold tens of thousands of entries: each object's members are placed
// directly (the keys are known to differ) and the texts moved, not copied twice as an
// initializer list would.
OrderedJson scan_result_json(ScanResult result) {
    // Starting from an array makes an empty listing go out as [] and not null; get_ref would throw
    // on a value of another type.
    auto items = OrderedJson::array();
    auto& list = items.get_ref<OrderedJson::array_t&>();
    list.reserve(result.items.size());
    for (auto& item : result.items) {
        // Created as an object so that get_ref to object_t succeeds. The reference is used only
        // within this turn of the loop, before the next element is added.
        auto& entry = list.emplace_back(OrderedJson::value_t::object);
        auto& members = entry.get_ref<OrderedJson::object_t&>();
        members.reserve(6);
        // object_t is a vector of pairs underneath, and emplace_back appends without looking for
        // an equal key. A name used twice here would therefore appear twice in the reply.
        members.emplace_back("name", std::move(item.name));
        members.emplace_back("canonical_path", std::move(item.canonical_path));
        members.emplace_back("kind", item.kind == EntryKind::Folder ? "folder" : "file");
        // Both branches are spelled as OrderedJson because a conditional needs one common type. An
        // unknown size goes out as null, distinct from 0.
        members.emplace_back("size", item.size ? OrderedJson(*item.size) : OrderedJson(nullptr));
        members.emplace_back("mtime", item.mtime);
        members.emplace_back("ext", item.ext ? OrderedJson(std::move(*item.ext)) : OrderedJson(nullptr));
    }
    // items was filled above from result.items, whose texts are moved-from by now; only
    // canonical_path and parent are still read from result.
    return {{"canonical_path", std::move(result.canonical_path)},
            {"parent", or_null(result.parent)},
            {"items", std::move(items)}};
}

// Optional fields stay in the object as null rather than being left out, so a hit has the same
// twelve keys whether it is a file or a folder.
OrderedJson search_hit_json(SearchHit const& hit) {
    return {{"id", hit.id},
            {"item_type", hit.item_type},
            {"name", hit.name},
            {"canonical_path", hit.canonical_path},
            {"parent_path", hit.parent_path},
            {"size", hit.size},
            {"ext", or_null(hit.ext)},
            {"mtime", hit.mtime},
            {"category", hit.category ? OrderedJson(category_name(*hit.category)) : OrderedJson(nullptr)},
            {"state", hit.state},
            {"name_highlighted", hit.name_highlighted},
            {"rank", or_null(hit.rank)}};
}

namespace {

OrderedJson flat_view_file_json(FlatViewFile const& file) {
    return {{"id", file.id},
            {"name", file.name},
            {"canonical_path", file.canonical_path},
            {"parent_path", file.parent_path},
            {"size", file.size},
            {"ext", or_null(file.ext)},
            {"mtime", file.mtime},
            {"category", category_name(file.category)},
            {"state", file.state}};
}

// Keeps the order of the vector; an empty one becomes [].
OrderedJson flat_view_files_json(std::vector<FlatViewFile> const& files) {
    auto out = OrderedJson::array();
    for (auto const& file : files)
        out.push_back(flat_view_file_json(file));
    return out;
}

} // namespace

OrderedJson flat_view_result_json(FlatViewResult const& result) {
    return {{"recently_modified", flat_view_files_json(result.recently_modified)},
            {"filtered_files", flat_view_files_json(result.filtered_files)}};
}

// As in the other short writers, a braced list whose elements are all pairs starting with a string
// becomes a JSON object; an element of another shape would turn the whole into an array.
OrderedJson folder_color_json(FolderColor const& color) {
    return {{"id", color.id},
            {"name", color.name},
            {"hex_clair", color.hex_clair},
            {"hex_sombre", color.hex_sombre},
            {"hex_nuit", color.hex_nuit}};
}

OrderedJson descendant_counts_json(DescendantCounts const& counts) {
    return {{"total", counts.total}, {"with_color", counts.with_color}, {"without_color", counts.without_color}};
}

OrderedJson color_apply_result_json(ColorApplyResult const& result) {
    return {{"applied", result.applied}, {"skipped", result.skipped}};
}


} // namespace varelix::foldane
