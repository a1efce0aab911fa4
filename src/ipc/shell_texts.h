// The texts the shell itself answers with, as JSON strings rather than {kind, message}
// objects: the help-window refusal, the unknown-command text, and the argument and state
// texts of the calling convention. The GTK bridge and the test harness both use these.
#pragma once

#include <string>
#include <string_view>

namespace varelix::ipc {

// Calls from the window with exactly this label never reach a command.
inline constexpr std::string_view HELP_WINDOW_LABEL = "aide";
inline constexpr std::string_view HELP_WINDOW_REFUSAL = "commande refusée depuis la fenêtre d'aide";
// The audience window of a presentation shows slides it is sent and calls nothing either.
inline constexpr std::string_view PROJECTION_WINDOW_LABEL = "projection";
inline constexpr std::string_view PROJECTION_WINDOW_REFUSAL = "commande refusée depuis la fenêtre de projection";

// Answered by the shell when the dispatcher reports that no command has the name.
inline constexpr std::string_view COMMAND_NOT_FOUND_PREFIX = "Command ";
inline constexpr std::string_view COMMAND_NOT_FOUND_SUFFIX = " not found";
// The name is kept as sent, byte for byte.
[[nodiscard]] std::string command_not_found_text(std::string_view command);

// "invalid args `<key>` for command `<command>`: <reason>"
[[nodiscard]] std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);
// Reasons inside the invalid-args text.
[[nodiscard]] std::string missing_key_reason(std::string_view command, std::string_view key);
[[nodiscard]] std::string bytes_payload_reason(std::string_view command, std::string_view key);

// A managed state asked for by a command but never registered.
[[nodiscard]] std::string state_not_managed_text(std::string_view key, std::string_view command);

} // namespace varelix::ipc
