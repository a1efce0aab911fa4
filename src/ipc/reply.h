// What a command gives back: an answer (a success value or an error value, both JSON), or
// one job for the blocking pool that produces the answer later. A long success value may
// come as its JSON text, written by the command straight from the rows that hold it rather
// than built as a tree first (ok_text_reply). Commands of the
// task-and-job mode return blocking_job(...) once their arguments and states are read and
// the session is checked; the runtime runs the job off the command threads.
#pragma once

#include "ipc/args.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace varelix {

struct Answer {
    enum class Kind { Ok, Error };
    Kind kind;
    nlohmann::ordered_json value;
    // The value already written as compact JSON text, carried to the page as it stands;
    // `value` is then null and unused.
    std::optional<std::string> text = std::nullopt;
};

// The value as a tree, read back from its text when the command wrote it as text.
[[nodiscard]] inline nlohmann::ordered_json value_of(Answer&& answer) {
    if (answer.text)
        return nlohmann::ordered_json::parse(*answer.text);
    return std::move(answer.value);
}

// How a module words a job that ended without producing its answer (an exception): its
// internal kind, and the prefix before the runtime's description.
struct JoinFailure {
    std::string_view kind;
    std::string_view prefix;
};
// Module, account and backup commands.
inline constexpr JoinFailure JOIN_FAILURE{"Internal", "task join: "};
// Storage, database and lineage commands (AppError).
inline constexpr JoinFailure APP_JOIN_FAILURE{"Internal", "task join error: "};

class Reply;

// The job owns everything it needs: moved-in copies of the arguments and of the tenant
// context, never references into the command's frame.
using JobWork = std::move_only_function<Reply()>;

struct BlockingJob {
    JobWork work;
    JoinFailure failure = JOIN_FAILURE;
};

class Reply {
public:
    Reply(Answer answer) : m_value(std::move(answer)) {}
    Reply(BlockingJob job) : m_value(std::move(job)) {}

    [[nodiscard]] bool is_job() const { return std::holds_alternative<BlockingJob>(m_value); }
    [[nodiscard]] Answer& answer() { return std::get<Answer>(m_value); }
    [[nodiscard]] BlockingJob& job() { return std::get<BlockingJob>(m_value); }

private:
    std::variant<Answer, BlockingJob> m_value;
};

// Error types that have a wire form: ArgError (a JSON string), AppError, CommandError and
// every module error with to_json().
template <typename E>
concept WireError = requires(E const& error) {
    { error.to_json() } -> std::convertible_to<nlohmann::ordered_json>;
};

template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;

// Success with JSON null (a command that returns nothing).
[[nodiscard]] inline Reply ok_reply() { return Answer{Answer::Kind::Ok, nullptr}; }
[[nodiscard]] inline Reply ok_reply(nlohmann::ordered_json value) {
    return Answer{Answer::Kind::Ok, std::move(value)};
}

// Success with a value the command wrote itself: exactly one JSON value, in the bytes the
// JSON library's compact dump writes for it (core/json_text.h writes them), so that a page
// cannot tell it from a value answered as a tree.
[[nodiscard]] inline Reply ok_text_reply(std::string json_text) {
    return Answer{Answer::Kind::Ok, nullptr, std::move(json_text)};
}

template <WireError E>
[[nodiscard]] Reply error_reply(E const& error) {
    return Answer{Answer::Kind::Error, error.to_json()};
}
// For the commands whose failure is a plain JSON string.
[[nodiscard]] inline Reply error_text_reply(std::string text) {
    return Answer{Answer::Kind::Error, nlohmann::ordered_json(std::move(text))};
}

// The usual end of an operation: its value (JSON null for void) or its error.
template <typename T, WireError E>
[[nodiscard]] Reply reply_of(std::expected<T, E> const& result) {
    if (!result)
        return error_reply(result.error());
    if constexpr (std::is_void_v<T>)
        return ok_reply();
    else
        return ok_reply(nlohmann::ordered_json(*result));
}

// The same with the success value written by `write(T const&)`; a value that may be absent
// (std::optional<T>) answers JSON null when it is.
template <typename T, WireError E, typename Write>
[[nodiscard]] Reply reply_of(std::expected<T, E> const& result, Write write) {
    if (!result)
        return error_reply(result.error());
    if constexpr (is_optional<T>)
        return *result ? ok_reply(write(**result)) : ok_reply();
    else
        return ok_reply(write(*result));
}

// A list: a JSON array of `write(item)`, in order.
template <typename T, WireError E, typename Write>
[[nodiscard]] Reply reply_list_of(std::expected<std::vector<T>, E> const& result, Write write) {
    if (!result)
        return error_reply(result.error());
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : *result)
        out.push_back(write(item));
    return ok_reply(std::move(out));
}

// Hands `work` to the blocking pool; its Reply (never another job) answers the call.
[[nodiscard]] inline Reply blocking_job(JobWork work, JoinFailure failure = JOIN_FAILURE) {
    return BlockingJob{std::move(work), failure};
}

} // namespace varelix
