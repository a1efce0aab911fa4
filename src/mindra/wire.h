// Argument readers and JSON forms of the assistant commands; included by commands.cpp only.
#pragma once

#include "ipc/args.h"
#include "mindra/audit_log.h"
#include "mindra/chat.h"
#include "mindra/chat_client.h"
#include "mindra/settings.h"
#include "mindra/tasks.h"

#include <nlohmann/json.hpp>

#include <expected>

namespace varelix::mindra {

// Declares the readers, which give either a typed record or an ArgError for the caller to pass on,
// and the writers, which have no error result.
[[nodiscard]] std::expected<MindraChatInput, ArgError> read_chat_input(Args const& args);
[[nodiscard]] std::expected<MindraSettingsInput, ArgError> read_settings_input(Args const& args);
[[nodiscard]] std::expected<MindraTaskInput, ArgError> read_task_input(Args const& args);

// The writers return ordered_json because plain json would sort the keys by name.
[[nodiscard]] nlohmann::ordered_json settings_json(MindraSettings const& settings);
[[nodiscard]] nlohmann::ordered_json chat_result_json(ChatOutcome const& outcome);
[[nodiscard]] nlohmann::ordered_json task_result_json(MindraTaskResult const& result);
[[nodiscard]] nlohmann::ordered_json audit_row_json(AuditLogRow const& row);

} // namespace varelix::mindra
