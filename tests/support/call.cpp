// Waiting calls and their failure descriptions (see call.h).
#include "support/call.h"

#include <atomic>
#include <stdexcept>

namespace varelix::testing {

namespace {

// One flag for the whole process, atomic so that it can be read from several threads. It is only
// ever set to true, so the choice lasts until the process ends.
std::atomic<bool> unlimited_wait{false};

std::string describe(std::string_view command, InvokeOutcome const& outcome) {
    char const* kind = outcome.kind == InvokeOutcome::Kind::Ok      ? "ok"
                       : outcome.kind == InvokeOutcome::Kind::Error ? "error"
                                                                    : "not found";
    std::string value = outcome.json().dump();
    // A long reply is cut to its first 400 bytes, so a 1000-byte value does not flood the test
    // output.
    if (value.size() > 400)
        value = value.substr(0, 400) + "…";
    return std::string(command) + " answered " + kind + ": " + value;
}

} // namespace

// nullopt means no limit: PendingCall::wait then skips the timed wait and blocks until the answer
// arrives.
std::optional<std::chrono::seconds> answer_wait_limit() {
    if (unlimited_wait.load())
        return std::nullopt;
    return std::chrono::seconds(20);
}

void wait_for_answers_without_limit() { unlimited_wait.store(true); }

InvokeOutcome answered_call(App& app, std::string_view command, CallBody args, std::string_view window_label) {
    auto outcome = call_command(app, command, std::move(args), window_label);
    // An empty outcome means that the wait ran out, which is different from an error reply.
    if (!outcome)
        throw std::runtime_error(std::string(command) + " was not answered");
    return std::move(*outcome);
}

nlohmann::ordered_json ok_value(App& app, std::string_view command, CallBody args) {
    auto outcome = answered_call(app, command, std::move(args));
    if (outcome.kind != InvokeOutcome::Kind::Ok)
        throw std::runtime_error(describe(command, outcome));
    return std::move(outcome).json();
}

nlohmann::ordered_json error_value(App& app, std::string_view command, CallBody args) {
    auto outcome = answered_call(app, command, std::move(args));
    // A "not found" outcome throws here as well, so a misspelt command name cannot pass for an
    // expected error.
    if (outcome.kind != InvokeOutcome::Kind::Error)
        throw std::runtime_error(describe(command, outcome));
    return std::move(outcome).json();
}

} // namespace varelix::testing
