// Kinds, wire form and texts of PlanActionError.
#include "plan_action/plan_action_error.h"

#include "plan_action/action_rules.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

namespace varelix {

// These strings go out through to_json, so changing one changes what receivers of the error see.
// They are literals, and the returned pointer stays valid for the whole run.
char const* kind_name(PlanActionError::Kind kind) {
    using Kind = PlanActionError::Kind;
    switch (kind) {
    case Kind::SessionRequired: return "SessionRequired";
    case Kind::DatabaseError: return "DatabaseError";
    case Kind::InvalidInput: return "InvalidInput";
    case Kind::NotFound: return "NotFound";
    case Kind::InvalidCursor: return "InvalidCursor";
    case Kind::MaxDepthExceeded: return "MaxDepthExceeded";
    case Kind::Internal: return "Internal";
    }
    std::unreachable();
}

namespace {

// InvalidCursor and MaxDepthExceeded are never produced here; they arise from plan_action_error.
// Crypto and Internal fall together, and the constructor's "crypto: " prefix keeps them apart in
// the text.
PlanActionError::Kind plan_action_kind(AppError::Kind kind) {
    using Kind = PlanActionError::Kind;
    switch (kind) {
    case AppError::Kind::Db: return Kind::DatabaseError;
    case AppError::Kind::Crypto: return Kind::Internal;
    case AppError::Kind::NotFound: return Kind::NotFound;
    case AppError::Kind::PermissionDenied: return Kind::SessionRequired;
    case AppError::Kind::InvalidInput: return Kind::InvalidInput;
    case AppError::Kind::Internal: return Kind::Internal;
    }
    std::unreachable();
}

// The parts of a detail that carries several values.
std::vector<std::string> parts_of(std::string_view detail) {
    // There is at least one part: an empty detail gives a single empty string, and a trailing
    // separator adds an empty last part. Nothing is escaped, so a value must not contain U+001F
    // itself or the parts after it shift.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        auto end = detail.find('\x1f', start);
        parts.emplace_back(detail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A detail with too few parts leaves a gap in the text instead of reading past the end of the
// vector.
std::string part(std::vector<std::string> const& parts, size_t index) {
    return index < parts.size() ? parts[index] : std::string();
}

} // namespace

// Not explicit, so an AppError can be returned where a PlanActionError is expected. For
// PermissionDenied the message stays empty, which makes the result compare equal to a plain
// SessionRequired error, since operator== compares the message too.
PlanActionError::PlanActionError(AppError const& error) : kind(plan_action_kind(error.kind)) {
    if (error.kind == AppError::Kind::Crypto)
        message = "crypto: " + error.message;
    else if (error.kind != AppError::Kind::PermissionDenied)
        message = error.message;
}

nlohmann::ordered_json PlanActionError::to_json() const {
    // These two kinds are sent by name alone; a message set on them would not reach the receiver.
    if (kind == Kind::SessionRequired || kind == Kind::MaxDepthExceeded)
        return wire_error(kind_name(kind));
    return wire_error(kind_name(kind), message);
}

namespace plan_action {

// Builds the kind and text for each fault. Most cases use the detail whole or not at all; only
// TagNotFound and SourceNotFound read the split parts, whose order the caller must keep.
PlanActionError plan_action_error(Fault fault, std::string_view detail) {
    using Kind = PlanActionError::Kind;
    std::string const d(detail);
    auto const parts = parts_of(detail);
    switch (fault) {
    case Fault::EmptyTitle: return {Kind::InvalidInput, "title must not be empty"};
    // The limit in the text comes from the constant itself, so changing the constant changes the
    // message with it.
    case Fault::TitleTooLong: return {Kind::InvalidInput, fmt::format("title too long (max {})", max_title_bytes)};
    case Fault::DescriptionTooLong:
        return {Kind::InvalidInput, fmt::format("description too long (max {})", max_description_bytes)};
    case Fault::ActionNotFound: return {Kind::NotFound, "action " + d};
    case Fault::GuardedActionNotFound: return {Kind::NotFound, "action " + d + " (cross-tenant or absent)"};
    case Fault::ParentNotFound: return {Kind::NotFound, "parent action " + d};
    case Fault::ParentIsDescendant:
        return {Kind::InvalidInput, "parent action " + d + " is the action itself or one of its descendants"};
    // Carries no text, because to_json leaves the message out for this kind.
    case Fault::MaxDepthExceeded: return {Kind::MaxDepthExceeded};
    case Fault::EmptyTag: return {Kind::InvalidInput, "tag must not be empty"};
    case Fault::TagTooLong: return {Kind::InvalidInput, fmt::format("tag too long (max {})", max_tag_bytes)};
    // The tag comes first and the action id second: "urgent", U+001F, "a7" gives "tag urgent on
    // action a7".
    case Fault::TagNotFound: return {Kind::NotFound, fmt::format("tag {} on action {}", part(parts, 0), part(parts, 1))};
    case Fault::SourceLabelTooLong:
        return {Kind::InvalidInput, fmt::format("source_label too long (max {})", max_source_label_bytes)};
    case Fault::SourceDeepLinkTooLong:
        return {Kind::InvalidInput, fmt::format("source_deep_link too long (max {})", max_source_deep_link_bytes)};
    case Fault::EmptySourceKey: return {Kind::InvalidInput, "source_type and source_id must not be empty"};
    case Fault::EmptySourceType: return {Kind::InvalidInput, "source_type must not be empty"};
    // Three parts in the order type, source id, action id: "mail", "42" and "a7" give "source
    // (mail,42) on action a7".
    case Fault::SourceNotFound:
        return {Kind::NotFound,
                fmt::format("source ({},{}) on action {}", part(parts, 0), part(parts, 1), part(parts, 2))};
    // The prefix of this and the next two cases names the step of read_cursor that failed; the
    // detail adds the reason, as in "hex decode: Odd number of digits".
    case Fault::CursorHex: return {Kind::InvalidCursor, "hex decode: " + d};
    case Fault::CursorUtf8: return {Kind::InvalidCursor, "utf8 decode: " + d};
    case Fault::CursorJson: return {Kind::InvalidCursor, "json decode: " + d};
    // Raised by list_actions for a cursor that decoded well but belongs to another sort, so there
    // is no decoder text to add.
    case Fault::CursorSortMismatch: return {Kind::InvalidCursor, "cursor sort does not match request sort"};
    }
    std::unreachable();
}

} // namespace plan_action

} // namespace varelix
