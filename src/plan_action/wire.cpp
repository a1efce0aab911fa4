// The action plans' records read with the calling convention's reasons, and their JSON forms.
#include "plan_action/wire.h"

#include "core/json_util.h"

#include <fmt/format.h>

#include <initializer_list>
#include <limits>

namespace varelix::plan_action {

namespace {

using Json = nlohmann::json;

// Integers by sign and range, never through a floating-point value.
template <typename Int>
std::expected<Int, std::string> integer(Json const& value, std::string_view expected) {
    // The JSON parser stores non-negative integers as unsigned, so this branch comes first and
    // compares in uint64_t, which holds the maximum of the types read here. For int64_t,
    // 9223372036854775807 passes and 9223372036854775808 is refused.
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<Int>::max()))
            return std::unexpected("invalid value: " + describe_json_value(value) + ", expected " + std::string(expected));
        return static_cast<Int>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<int64_t>();
        // A number held as signed is checked at both ends. For uint32_t the minimum is 0, so -1 is
        // refused. The test for number > 0 must precede the cast to uint64_t, which would turn -1
        // into a huge value and refuse negatives that an int32_t or int64_t can hold.
        if (number < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
            (number > 0 && static_cast<uint64_t>(number) > static_cast<uint64_t>(std::numeric_limits<Int>::max())))
            return std::unexpected("invalid value: " + describe_json_value(value) + ", expected " + std::string(expected));
        return static_cast<Int>(number);
    }
    // Floating-point numbers end here as well, so 5.0 is a wrong type and is not rounded to 5.
    return std::unexpected("invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

template <size_t N>
std::string variants_reason(std::string_view text, std::array<std::string_view, N> const& names) {
    std::string expected;
    // An empty list so far marks the first name, which gets no comma: the names x and y become
    // `x`, `y`.
    for (auto name : names)
        expected += (expected.empty() ? "`" : ", `") + std::string(name) + "`";
    return fmt::format("unknown variant `{}`, expected one of {}", text, expected);
}

// A record argument as an object of its members: an array of its fields in declaration
// order becomes the object of those fields (at most as many, or exactly as many when the
// record has no optional tail). Members the record does not know are ignored.
class Record {
public:
    // Turns either accepted shape into one object, so that the member readers below look fields up
    // by name only. The order of `fields` gives array elements their meaning, so reordering a
    // caller's list changes what an array argument says.
    static std::expected<Record, ArgError> open(Args const& args, std::string_view key, Json const& value,
                                                std::string_view name, std::initializer_list<std::string_view> fields,
                                                bool exact_length) {
        // An object is taken as it is. exact_length is not applied to it, so a missing member is
        // noticed only when its reader requires it.
        if (value.is_object())
            return Record(args, key, value);
        if (!value.is_array())
            return std::unexpected(args.invalid_type(key, value, "struct " + std::string(name)));
        // With four fields and exact_length false, arrays of 0 to 4 elements pass. With eight
        // fields and exact_length true, only 8 elements pass. This check also ensures that the
        // loop below gives each element a field.
        if (value.size() > fields.size() || (exact_length && value.size() != fields.size()))
            return std::unexpected(args.invalid(
                key, fmt::format("invalid length {}, expected struct {} with {} elements", value.size(), name,
                                 fields.size())));
        Json object = Json::object();
        size_t index = 0;
        for (auto field : fields) {
            // A short array leaves the remaining fields absent instead of filling them with null.
            // The difference matters to text_change and int64_change, which treat absent and null
            // differently.
            if (index == value.size())
                break;
            object[std::string(field)] = value[index++];
        }
        return Record(args, key, std::move(object));
    }

    // Null when the member is absent; a member holding a JSON null is still returned. The pointer
    // refers into m_object, so it must not be used after the Record is gone.
    [[nodiscard]] Json const* member(std::string_view name) const {
        auto it = m_object.find(name);
        return it == m_object.end() ? nullptr : &*it;
    }
    // Present and not null.
    [[nodiscard]] Json const* given(std::string_view name) const {
        // Readers of optional members start here, so that null and absent mean the same to them.
        // Readers that require a member, or give null a meaning of its own, use member() instead.
        auto const* found = member(name);
        return found && !found->is_null() ? found : nullptr;
    }

    [[nodiscard]] ArgError missing(std::string_view name) const {
        return m_args->invalid(m_key, "missing field `" + std::string(name) + "`");
    }
    // Puts a plain reason text, such as the one integer() returns, into an ArgError under the
    // record's argument key. The key is that of the whole argument, not of the single member.
    [[nodiscard]] ArgError invalid(std::string reason) const { return m_args->invalid(m_key, reason); }
    [[nodiscard]] ArgError invalid_type(Json const& found, std::string_view expected) const {
        return m_args->invalid_type(m_key, found, expected);
    }

    [[nodiscard]] std::expected<std::string, ArgError> text(std::string_view name) const {
        // Looks up with member(), so a null is reported as a wrong type and only a truly absent
        // member as a missing field. An empty string is accepted.
        auto const* found = member(name);
        if (!found)
            return std::unexpected(missing(name));
        if (!found->is_string())
            return std::unexpected(invalid_type(*found, "a string"));
        return found->get<std::string>();
    }
    [[nodiscard]] std::expected<std::optional<std::string>, ArgError> optional_text(std::string_view name) const {
        auto const* found = given(name);
        if (!found)
            return std::optional<std::string>{};
        if (!found->is_string())
            return std::unexpected(invalid_type(*found, "a string"));
        return found->get<std::string>();
    }
    // Keeps three cases apart: an absent member gives a default Change, null gives clear(), and a
    // string gives set(). Any other type is an error.
    [[nodiscard]] std::expected<Change<std::string>, ArgError> text_change(std::string_view name) const {
        auto const* found = member(name);
        if (!found)
            return Change<std::string>{};
        // Must come before optional_text, which answers null with an empty optional; the double
        // dereference below would then read a value that isn't there.
        if (found->is_null())
            return Change<std::string>::clear();
        auto text = optional_text(name);
        if (!text)
            return std::unexpected(text.error());
        // The first dereference opens the expected and the second the optional, which is filled
        // because the member is known to be present and not null.
        return Change<std::string>::set(std::move(**text));
    }
    template <typename Int>
    [[nodiscard]] std::expected<std::optional<Int>, ArgError> optional_integer(std::string_view name,
                                                                               std::string_view expected) const {
        // Int alone sets the accepted range; `expected` is only the wording of the error. The two
        // must be kept in step by hand, as in optional_integer<uint32_t> with "u32".
        auto const* found = given(name);
        if (!found)
            return std::optional<Int>{};
        auto number = integer<Int>(*found, expected);
        if (!number)
            return std::unexpected(invalid(number.error()));
        return std::optional<Int>(*number);
    }
    [[nodiscard]] std::expected<int64_t, ArgError> int64(std::string_view name) const {
        auto const* found = member(name);
        if (!found)
            return std::unexpected(missing(name));
        // A null reaches integer() and fails there as a wrong type, since the member is present.
        // Callers that accept null have to test for it first.
        auto number = integer<int64_t>(*found, "i64");
        if (!number)
            return std::unexpected(invalid(number.error()));
        return *number;
    }
    [[nodiscard]] std::expected<Change<int64_t>, ArgError> int64_change(std::string_view name) const {
        auto const* found = member(name);
        if (!found)
            return Change<int64_t>{};
        // Null is answered before int64 is called, because int64 refuses it. After this point the
        // member exists, so int64 can fail only on its type or range.
        if (found->is_null())
            return Change<int64_t>::clear();
        auto number = int64(name);
        if (!number)
            return std::unexpected(number.error());
        return Change<int64_t>::set(*number);
    }
    [[nodiscard]] std::expected<bool, ArgError> boolean(std::string_view name) const {
        auto const* found = member(name);
        if (!found)
            return std::unexpected(missing(name));
        // Only JSON true and false pass; the numbers 0 and 1 and the string "true" are wrong
        // types, and so is null.
        if (!found->is_boolean())
            return std::unexpected(invalid_type(*found, "a boolean"));
        return found->get<bool>();
    }
    [[nodiscard]] std::expected<std::optional<bool>, ArgError> optional_boolean(std::string_view name) const {
        // Filters out absent and null, both of which boolean() would report as errors.
        if (!given(name))
            return std::optional<bool>{};
        auto value = boolean(name);
        if (!value)
            return std::unexpected(value.error());
        return std::optional<bool>(*value);
    }
    // A closed choice spelled as one of `names`.
    template <typename E, size_t N, typename FromName>
    [[nodiscard]] std::expected<E, ArgError> choice(Json const& found, std::array<std::string_view, N> const& names,
                                                    FromName from_name) const {
        // The member is passed in already found, so that optional_choice can use this for a single
        // value and choice_list for each item of an array.
        if (!found.is_string())
            return std::unexpected(invalid_type(found, "a string"));
        auto text = found.get<std::string>();
        // from_name alone decides what is accepted; `names` only fills the error text. Its result
        // must test false for an unknown name and otherwise yield an E when dereferenced.
        auto value = from_name(text);
        if (!value)
            return std::unexpected(invalid(variants_reason(text, names)));
        return *value;
    }
    template <typename E, size_t N, typename FromName>
    [[nodiscard]] std::expected<std::optional<E>, ArgError>
    optional_choice(std::string_view name, std::array<std::string_view, N> const& names, FromName from_name) const {
        // An unknown name is still an error here; only an absent or null member gives the empty
        // optional.
        auto const* found = given(name);
        if (!found)
            return std::optional<E>{};
        auto value = choice<E>(*found, names, from_name);
        if (!value)
            return std::unexpected(value.error());
        return std::optional<E>(*value);
    }
    // Absent or null: an empty list.
    template <typename E, size_t N, typename FromName>
    [[nodiscard]] std::expected<std::vector<E>, ArgError>
    choice_list(std::string_view name, std::array<std::string_view, N> const& names, FromName from_name) const {
        std::vector<E> out;
        auto const* found = given(name);
        if (!found)
            return out;
        if (!found->is_array())
            return std::unexpected(invalid_type(*found, "a sequence"));
        // Items keep their order and duplicates are kept. The first bad item fails the whole list,
        // and a null item is bad: null is tolerated for the list itself, not inside it.
        for (auto const& item : *found) {
            auto value = choice<E>(item, names, from_name);
            if (!value)
                return std::unexpected(value.error());
            out.push_back(*value);
        }
        return out;
    }
    [[nodiscard]] std::expected<std::vector<std::string>, ArgError> text_list(std::string_view name) const {
        std::vector<std::string> out;
        // An absent member, null and [] all give an empty list, so the caller can't tell them
        // apart. A lone string is refused, not wrapped into a list of one.
        auto const* found = given(name);
        if (!found)
            return out;
        if (!found->is_array())
            return std::unexpected(invalid_type(*found, "a sequence"));
        for (auto const& item : *found) {
            if (!item.is_string())
                return std::unexpected(invalid_type(item, "a string"));
            out.push_back(item.get<std::string>());
        }
        return out;
    }

private:
    // Private, so that Records come from open(), which passes only objects. The lookups in
    // member() rely on that.
    Record(Args const& args, std::string_view key, Json object) : m_args(&args), m_key(key), m_object(std::move(object)) {}

    // Borrowed, as is the text behind m_key: both must outlive the Record. The readers below keep
    // to this by holding their Record in a local variable and returning only values read from it.
    Args const* m_args;
    std::string_view m_key;
    // The Record's own copy of the argument, so the pointers from member() don't depend on the
    // JSON value that was handed to open().
    Json m_object;
};

std::expected<Record, ArgError> open_record(Args const& args, std::string_view key, std::string_view name,
                                            std::initializer_list<std::string_view> fields, bool exact_length) {
    // A failure to get the argument itself is passed on unchanged, before any look at its shape.
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    return Record::open(args, key, *value, name, fields, exact_length);
}

// These three are the from_name arguments of choice and its variants. Each must be paired with the
// name array of the same enum, or the error text would list names that the lookup doesn't accept.
auto const read_status = [](std::string_view text) { return status_from_name(text); };
auto const read_priority = [](std::string_view text) { return priority_from_name(text); };
auto const read_sort = [](std::string_view text) { return sort_from_name(text); };

// Unwraps one member read into `out`, or keeps the first failure.
template <typename T>
bool take(std::expected<T, ArgError>&& read, T& out, std::optional<ArgError>& failure) {
    // The member read was evaluated before this call, so later reads still run after a failure,
    // but their results are dropped. The order of the take calls therefore decides which error is
    // reported: in read_action_input, a missing title wins over an unknown status. `out` is
    // untouched on failure.
    if (failure)
        return false;
    if (!read) {
        failure = std::move(read.error());
        return false;
    }
    out = std::move(*read);
    return true;
}

// Takes the JSON value directly because the filter is nested in the list request and has no
// argument of its own. Its errors carry the key of the surrounding request.
std::expected<ListActionsFilter, ArgError> read_filter(Args const& args, std::string_view key, Json const& value) {
    // As an array, [null, null, 5] sets only due_date_before to 5: the two nulls give empty status
    // and priority lists, and the fields after the third stay absent.
    auto record = Record::open(args, key, value, "ListActionsFilter",
                               {"status", "priority", "due_date_before", "due_date_after", "parent_id", "tags",
                                "source_type", "source_id", "orphan_only"},
                               false);
    if (!record)
        return std::unexpected(record.error());
    ListActionsFilter f;
    std::optional<ArgError> failure;
    std::optional<bool> orphan_only;
    take(record->choice_list<ActionStatus>("status", status_names, read_status), f.status, failure);
    take(record->choice_list<ActionPriority>("priority", priority_names, read_priority), f.priority, failure);
    take(record->optional_integer<int64_t>("due_date_before", "i64"), f.due_date_before, failure);
    take(record->optional_integer<int64_t>("due_date_after", "i64"), f.due_date_after, failure);
    // Read as a change so that a filter without parent_id, one with null and one with a string
    // stay three different requests.
    take(record->text_change("parent_id"), f.parent_id, failure);
    take(record->text_list("tags"), f.tags, failure);
    take(record->optional_text("source_type"), f.source_type, failure);
    take(record->optional_text("source_id"), f.source_id, failure);
    take(record->optional_boolean("orphan_only"), orphan_only, failure);
    // Has to precede the return of f, which after a failure is only partly filled.
    if (failure)
        return std::unexpected(*failure);
    // Absent and null both count as false.
    f.orphan_only = orphan_only.value_or(false);
    return f;
}

} // namespace

// Only the title is required, so {"title": "x"} and the array ["x"] give the same input. The other
// members may be absent or null.
std::expected<ActionInput, ArgError> read_action_input(Args const& args, std::string_view key) {
    auto record = open_record(args, key, "ActionInput",
                              {"title", "description", "parent_id", "status", "priority", "due_date", "depth"}, false);
    if (!record)
        return std::unexpected(record.error());
    ActionInput input;
    std::optional<ArgError> failure;
    std::optional<int32_t> depth;
    take(record->text("title"), input.title, failure);
    take(record->optional_text("description"), input.description, failure);
    take(record->optional_text("parent_id"), input.parent_id, failure);
    take(record->optional_choice<ActionStatus>("status", status_names, read_status), input.status, failure);
    take(record->optional_choice<ActionPriority>("priority", priority_names, read_priority), input.priority, failure);
    take(record->optional_integer<int64_t>("due_date", "i64"), input.due_date, failure);
    take(record->optional_integer<int32_t>("depth", "i32"), depth, failure);
    if (failure)
        return std::unexpected(*failure);
    return input;
}

// Nothing is required, so {} is a valid patch. For title, status and priority, null is the same as
// absent; description, due_date, parent_id and completed_at are read as changes, where null means
// clear.
std::expected<ActionPatch, ArgError> read_action_patch(Args const& args, std::string_view key) {
    auto record = open_record(args, key, "ActionPatch",
                              {"title", "description", "status", "priority", "due_date", "parent_id", "completed_at"},
                              false);
    if (!record)
        return std::unexpected(record.error());
    // As an array, ["New", null] sets the title and clears the description. The remaining five
    // fields are absent and keep their default values in the patch.
    ActionPatch patch;
    std::optional<ArgError> failure;
    take(record->optional_text("title"), patch.title, failure);
    take(record->text_change("description"), patch.description, failure);
    take(record->optional_choice<ActionStatus>("status", status_names, read_status), patch.status, failure);
    take(record->optional_choice<ActionPriority>("priority", priority_names, read_priority), patch.priority, failure);
    take(record->int64_change("due_date"), patch.due_date, failure);
    take(record->text_change("parent_id"), patch.parent_id, failure);
    take(record->int64_change("completed_at"), patch.completed_at, failure);
    if (failure)
        return std::unexpected(*failure);
    return patch;
}

std::expected<ListActionsRequest, ArgError> read_list_request(Args const& args, std::string_view key) {
    auto record = open_record(args, key, "ListActionsRequest", {"filter", "after", "limit", "sort"}, false);
    if (!record)
        return std::unexpected(record.error());
    ListActionsRequest request;
    std::optional<ArgError> failure;
    // An absent or null filter leaves the default one in the request. The filter may itself be an
    // object or an array, whichever form the request has, as it goes through Record::open again.
    if (auto const* filter = record->given("filter"))
        take(read_filter(args, key, *filter), request.filter, failure);
    take(record->optional_text("after"), request.after, failure);
    // Accepts 0 to 4294967295; -1 and 4294967296 are refused. No other limit is applied here.
    take(record->optional_integer<uint32_t>("limit", "u32"), request.limit, failure);
    take(record->optional_choice<ListActionsSort>("sort", sort_names, read_sort), request.sort, failure);
    if (failure)
        return std::unexpected(*failure);
    return request;
}

// An array must have all eight elements, with null in the sixth place when source_removed_at has
// no value. An object may leave that one member out; the other seven are required in both forms.
std::expected<ActionSource, ArgError> read_action_source(Args const& args, std::string_view key) {
    auto record = open_record(args, key, "ActionSource",
                              {"action_id", "source_type", "source_id", "source_label", "source_deep_link",
                               "source_removed_at", "is_primary", "created_at"},
                              true);
    if (!record)
        return std::unexpected(record.error());
    ActionSource s;
    std::optional<ArgError> failure;
    take(record->text("action_id"), s.action_id, failure);
    take(record->text("source_type"), s.source_type, failure);
    take(record->text("source_id"), s.source_id, failure);
    take(record->text("source_label"), s.source_label, failure);
    take(record->text("source_deep_link"), s.source_deep_link, failure);
    take(record->optional_integer<int64_t>("source_removed_at", "i64"), s.source_removed_at, failure);
    take(record->boolean("is_primary"), s.is_primary, failure);
    take(record->int64("created_at"), s.created_at, failure);
    if (failure)
        return std::unexpected(*failure);
    return s;
}

// An object needs only action_id. An array needs all five elements, so values that don't apply are
// written as null.
std::expected<ProjectMetadata, ArgError> read_metadata_record(Args const& args, std::string_view key) {
    auto record = open_record(args, key, "ProjectMetadata",
                              {"action_id", "owner_user_id", "project_start_date", "project_end_date", "archived_at"},
                              true);
    if (!record)
        return std::unexpected(record.error());
    ProjectMetadata m;
    std::optional<ArgError> failure;
    take(record->text("action_id"), m.action_id, failure);
    take(record->optional_text("owner_user_id"), m.owner_user_id, failure);
    take(record->optional_integer<int64_t>("project_start_date", "i64"), m.project_start_date, failure);
    take(record->optional_integer<int64_t>("project_end_date", "i64"), m.project_end_date, failure);
    take(record->optional_integer<int64_t>("archived_at", "i64"), m.archived_at, failure);
    if (failure)
        return std::unexpected(*failure);
    return m;
}

nlohmann::ordered_json action_json(Action const& a) {
    // ordered_json keeps keys in the order of insertion, whereas plain nlohmann::json sorts them.
    // The order of these assignments is therefore the order in the output, here and in the
    // functions below.
    nlohmann::ordered_json out;
    out["id"] = a.id;
    out["tenant_id"] = a.tenant_id;
    out["parent_id"] = or_null(a.parent_id);
    out["title"] = a.title;
    out["description"] = or_null(a.description);
    out["status"] = std::string(status_name(a.status));
    out["priority"] = std::string(priority_name(a.priority));
    out["due_date"] = or_null(a.due_date);
    out["depth"] = a.depth;
    out["created_at"] = a.created_at;
    out["updated_at"] = a.updated_at;
    out["completed_at"] = or_null(a.completed_at);
    return out;
}

nlohmann::ordered_json page_json(ActionPage const& page) {
    nlohmann::ordered_json out;
    // Created as an array up front, so a page without actions is written as [] and not as null.
    auto actions = nlohmann::ordered_json::array();
    for (auto const& action : page.actions)
        actions.push_back(action_json(action));
    out["actions"] = std::move(actions);
    out["next_cursor"] = or_null(page.next_cursor);
    out["has_more"] = page.has_more;
    return out;
}

nlohmann::ordered_json stats_json(ActionStats const& stats) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json by_status = nlohmann::ordered_json::object();
    // Names and counts are matched by index, so stats.by_status must follow the order of
    // status_names and be at least as long. Zero counts are written too, which gives each status a
    // key. The priorities below work the same way.
    for (size_t i = 0; i < status_names.size(); ++i)
        by_status[std::string(status_names[i])] = stats.by_status[i];
    nlohmann::ordered_json by_priority = nlohmann::ordered_json::object();
    for (size_t i = 0; i < priority_names.size(); ++i)
        by_priority[std::string(priority_names[i])] = stats.by_priority[i];
    out["by_status"] = std::move(by_status);
    out["by_priority"] = std::move(by_priority);
    out["overdue"] = stats.overdue;
    out["due_this_week"] = stats.due_this_week;
    out["orphan_count"] = stats.orphan_count;
    out["total"] = stats.total;
    return out;
}

// Writes the keys in the field order that read_action_source expects, so the two lists should
// change together.
nlohmann::ordered_json source_json(ActionSource const& s) {
    nlohmann::ordered_json out;
    out["action_id"] = s.action_id;
    out["source_type"] = s.source_type;
    out["source_id"] = s.source_id;
    out["source_label"] = s.source_label;
    out["source_deep_link"] = s.source_deep_link;
    out["source_removed_at"] = or_null(s.source_removed_at);
    out["is_primary"] = s.is_primary;
    out["created_at"] = s.created_at;
    return out;
}

// The same five fields, in the same order, as read_metadata_record takes them. The four optional
// ones are written even when empty.
nlohmann::ordered_json metadata_json(ProjectMetadata const& m) {
    nlohmann::ordered_json out;
    out["action_id"] = m.action_id;
    out["owner_user_id"] = or_null(m.owner_user_id);
    out["project_start_date"] = or_null(m.project_start_date);
    out["project_end_date"] = or_null(m.project_end_date);
    out["archived_at"] = or_null(m.archived_at);
    return out;
}

nlohmann::ordered_json sources_by_action_json(KeyedAnswer<std::vector<ActionSource>> const& answer) {
    // Starts as an object so that an empty answer becomes {} and not null. Keys follow the
    // iteration order of the answer.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto const& [action_id, sources] : answer) {
        // A key whose source list is empty still appears, with [] as its value.
        auto list = nlohmann::ordered_json::array();
        for (auto const& source : sources)
            list.push_back(source_json(source));
        out[action_id] = std::move(list);
    }
    return out;
}

nlohmann::ordered_json counts_json(KeyedAnswer<uint32_t> const& answer) {
    // As above, an empty answer gives {}; a count of 0 is written like any other.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto const& [key, count] : answer)
        out[key] = count;
    return out;
}

} // namespace varelix::plan_action
