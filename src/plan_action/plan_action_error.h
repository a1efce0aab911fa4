// The error of every action-plan command: the five kinds of the module commands plus the
// two of the tree and the listing (a cursor that cannot be read, a level too deep). The
// texts of this module are spelled once, in plan_action_error.cpp.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace varelix {

struct PlanActionError {
    enum class Kind { SessionRequired, DatabaseError, InvalidInput, NotFound, InvalidCursor, MaxDepthExceeded, Internal };
    Kind kind;
    std::string message; // unused for SessionRequired and MaxDepthExceeded

    PlanActionError(Kind error_kind, std::string text = {}) : kind(error_kind), message(std::move(text)) {}
    // The tenant and database layer's error: Db → DatabaseError, Crypto → Internal with
    // "crypto: ", PermissionDenied → SessionRequired, the others by name.
    PlanActionError(AppError const& error);

    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(PlanActionError const&) const = default;
};

[[nodiscard]] char const* kind_name(PlanActionError::Kind kind);

namespace plan_action {

enum class Fault {
    EmptyTitle,
    TitleTooLong,
    DescriptionTooLong,
    ActionNotFound,        // {id}: read, update, delete
    GuardedActionNotFound, // {id}: tags, sources, project metadata
    ParentNotFound,        // {parent id}
    ParentIsDescendant,    // {parent id}: a move under the action itself or below it
    MaxDepthExceeded,
    EmptyTag,
    TagTooLong,
    TagNotFound,         // {tag}\x1f{action id}
    SourceLabelTooLong,
    SourceDeepLinkTooLong,
    EmptySourceKey,      // source_type and source_id
    EmptySourceType,
    SourceNotFound,      // {type}\x1f{id}\x1f{action id}
    CursorHex,           // {decoder's description}
    CursorUtf8,          // {decoder's description}
    CursorJson,          // {reader's description}
    CursorSortMismatch,
};

// The error of `fault`; `detail` fills its placeholders (several separated by U+001F).
[[nodiscard]] PlanActionError plan_action_error(Fault fault, std::string_view detail = {});

} // namespace plan_action

} // namespace varelix
