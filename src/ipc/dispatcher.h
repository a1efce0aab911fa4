// The one entry for every call a page makes to the program's own commands, used by the GTK
// bridge and by the test harness. It refuses every call from the help window, looks the
// name up exactly, and runs the command on the calling thread or as its own task; each call
// is answered exactly once through `reply`, possibly later and from another thread.
#pragma once

#include "app/app.h"
#include "ipc/call_body.h"
#include "ipc/command_table.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varelix {

struct InvokeOutcome {
    enum class Kind {
        Ok,       // resolve the page's promise with `value`
        Error,    // reject it with `value`: an object {kind, message} or a JSON string
        NotFound, // no command has the name: the caller rejects with ipc::command_not_found_text
    };
    Kind kind;
    nlohmann::ordered_json value; // null for NotFound, and when `text` holds the value
    // The value as the command wrote it, compact JSON text to send as it stands.
    std::optional<std::string> text = std::nullopt;

    static InvokeOutcome ok(nlohmann::ordered_json value) { return {Kind::Ok, std::move(value)}; }
    static InvokeOutcome ok_text(std::string json_text) { return {Kind::Ok, nullptr, std::move(json_text)}; }
    static InvokeOutcome error(nlohmann::ordered_json value) { return {Kind::Error, std::move(value)}; }
    static InvokeOutcome not_found() { return {Kind::NotFound, nullptr}; }

    // The value as a tree, read back from `text` when it came as text.
    [[nodiscard]] nlohmann::ordered_json json() const& { return text ? nlohmann::ordered_json::parse(*text) : value; }
    [[nodiscard]] nlohmann::ordered_json json() && {
        return text ? nlohmann::ordered_json::parse(*text) : std::move(value);
    }
};

// May be called from any thread, exactly once per call.
using InvokeReply = std::function<void(InvokeOutcome)>;

// The answer of a command whose subsystem is not built yet: {"kind":"Internal","message":…}.
inline constexpr std::string_view NOT_IMPLEMENTED_TEXT = "non implémenté";

// `args` is the call's payload: normally a JSON object read by parse_call_body; a raw byte
// payload is passed as a JSON binary value. A payload with a member repeated is refused
// with the invalid-args text of its argument once the command is known, before it runs.
// Returns at once for the task modes.
void invoke_handler(App& app, std::string_view window_label, std::string_view command, CallBody args,
                    InvokeReply reply);

// The same over another table (tests, benchmarks): sorted by name, and alive as long as any
// task it started.
void invoke_with_table(std::span<CommandEntry const> table, App& app, std::string_view window_label,
                       std::string_view command, CallBody args, InvokeReply reply);

// The JSON text sent to a page; invalid UTF-8 (a name or a path as sent) is replaced rather
// than failing the answer.
[[nodiscard]] std::string to_wire_text(nlohmann::ordered_json const& value);

// The answer a page receives for a call of `command`: {"ok":value} or {"err":value} (the
// not-found text for an unknown name), a value that came as text spliced in as it stands.
[[nodiscard]] std::string wire_answer_text(InvokeOutcome outcome, std::string_view command);

} // namespace varelix
