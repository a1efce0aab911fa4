// Calls a command by name through the dispatcher and waits for its answer: the one way
// command-level tests, fixtures and benchmarks call. A call that is never answered fails
// the wait instead of hanging the test.
#pragma once

#include "ipc/dispatcher.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varelix::testing {

// How long a call waits for its answer: 20 seconds in tests, where an answer that never
// comes must fail the test; without limit in benchmarks, which time whatever it takes.
[[nodiscard]] std::optional<std::chrono::seconds> answer_wait_limit();
void wait_for_answers_without_limit();

struct PendingCall {
    std::shared_ptr<std::promise<InvokeOutcome>> promise = std::make_shared<std::promise<InvokeOutcome>>();
    std::future<InvokeOutcome> future = promise->get_future();

    InvokeReply reply() {
        return [promise = promise](InvokeOutcome outcome) { promise->set_value(std::move(outcome)); };
    }
    // nullopt when no answer came within the time.
    std::optional<InvokeOutcome> wait(std::optional<std::chrono::seconds> limit = answer_wait_limit()) {
        if (limit && future.wait_for(*limit) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }
};

inline std::optional<InvokeOutcome> call_command(App& app, std::string_view command, CallBody args,
                                                 std::string_view window_label = "main") {
    PendingCall call;
    invoke_handler(app, window_label, command, std::move(args), call.reply());
    return call.wait();
}

inline std::optional<InvokeOutcome> call_in_table(std::span<CommandEntry const> table, App& app,
                                                  std::string_view command, CallBody args,
                                                  std::string_view window_label = "main") {
    PendingCall call;
    invoke_with_table(table, app, window_label, command, std::move(args), call.reply());
    return call.wait();
}

// The whole outcome of one call; throws (failing the test) when no answer came in time.
// `args` may be a body read from JSON text (parse_call_body) or a value built in the test.
[[nodiscard]] InvokeOutcome answered_call(App& app, std::string_view command, CallBody args,
                                          std::string_view window_label = "main");
// The success value; throws with the command and its reply on anything else.
nlohmann::ordered_json ok_value(App& app, std::string_view command, CallBody args);
// The error value; throws with the command and its reply when the call succeeded.
nlohmann::ordered_json error_value(App& app, std::string_view command, CallBody args);

} // namespace varelix::testing
