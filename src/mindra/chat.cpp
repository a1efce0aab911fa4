// Input checks, request bodies and reply parsing of the chat relay.
#include "mindra/chat.h"

#include "core/json_depth.h"
#include "core/unicode_text.h"

#include <fmt/format.h>

#include <map>
#include <utility>

namespace varelix::mindra {

using nlohmann::json;

namespace {

// Translates one conversation format, made of typed content blocks, into the request bodies of
// three chat APIs, and their replies back into one ChatReply. Input goes through
// validate_chat_input first, since the converters rely on its checks; then a body builder runs,
// and check_chat_body_size can measure the result. Ollama and OpenAI-style bodies share
// convert_messages, with Dialect choosing the differences, while the Anthropic body passes the
// blocks on nearly as they are. The reply parsers produce text and tool_use blocks, a common set
// of stop reasons, a cleaned model name and optional token counts. Nothing here touches the
// network.
std::string block_type(json const& block) {
    if (block.is_object() && block.contains("type") && block["type"].is_string())
        return block["type"].get<std::string>();
    return {};
}

std::string text_member(json const& block, char const* name) {
    // The contains test must come before the index: a const json may not be indexed by a key it
    // lacks. A missing or non-string member reads as empty.
    if (block.is_object() && block.contains(name) && block[name].is_string())
        return block[name].get<std::string>();
    return {};
}

// The pointer refers into `object`, so it is valid only while that value lives unchanged; null
// means a missing member or a value that is not an object.
json const* member(json const& object, char const* name) {
    if (!object.is_object())
        return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// Flattens a tool result to plain text. Text items are joined by line breaks and other items
// skipped: text "a", an image, text "b" gives "a\nb", or "[error] a\nb" when the result is marked
// as an error.
std::string tool_result_text(json const& block) {
    auto const* content = member(block, "content");
    std::string text;
    // Left empty on purpose: without this branch a null content would reach dump and come out as
    // the word null.
    if (content == nullptr || content->is_null()) {
    } else if (content->is_array()) {
        bool first = true;
        for (auto const& item : *content)
            if (block_type(item) == "text") {
                if (!first)
                    text += "\n";
                text += text_member(item, "text");
                first = false;
            }
    } else if (content->is_string()) {
        text = content->get<std::string>();
    } else {
        text = content->dump();
    }
    auto const* is_error = member(block, "is_error");
    // Only a real boolean counts; the string "true" does not mark an error.
    if (is_error != nullptr && is_error->is_boolean() && is_error->get<bool>())
        text = fmt::format("[error] {}", text);
    return text;
}

// Builds at most one assistant message: text blocks are run together without a separator and the
// tool calls gathered in one list. Blocks of other types are dropped.
void convert_assistant(ChatMessage const& message, Dialect dialect, std::map<std::string, std::string>& names,
                       json& out) {
    std::string text;
    auto calls = json::array();
    for (auto const& block : message.content) {
        auto type = block_type(block);
        if (type == "text") {
            text += text_member(block, "text");
        } else if (type == "tool_use") {
            auto id = text_member(block, "id");
            auto name = text_member(block, "name");
            auto const* input = member(block, "input");
            json arguments = input != nullptr ? *input : json::object();
            // Remembered for later messages, because a tool result carries the call's id but the
            // local dialect wants the tool's name.
            names[id] = name;
            // The OpenAI style takes the arguments as a string holding JSON, plus an id; the local
            // dialect takes the object itself and no id.
            if (dialect == Dialect::OpenAi)
                calls.push_back({{"id", id}, {"type", "function"},
                                 {"function", {{"name", name}, {"arguments", arguments.dump()}}}});
            else
                calls.push_back({{"function", {{"name", name}, {"arguments", arguments}}}});
        }
    }
    // A message with nothing left after the conversion is omitted rather than sent empty.
    if (text.empty() && calls.empty())
        return;
    json element = {{"role", "assistant"}};
    // A message made of tool calls alone has null content in the OpenAI style and an empty string
    // in the local dialect.
    element["content"] = text.empty() && dialect == Dialect::OpenAi ? json(nullptr) : json(text);
    if (!calls.empty())
        element["tool_calls"] = std::move(calls);
    out.push_back(std::move(element));
}

// Writes the tool results as they are met and the user's text last, whatever their order in the
// message: text "a", a tool result, text "b" gives a tool message followed by the user message
// "a\n\nb". The results thus follow directly on the assistant message that made the calls.
void convert_user(ChatMessage const& message, Dialect dialect, std::map<std::string, std::string> const& names,
                  json& out) {
    std::vector<std::string> texts;
    for (auto const& block : message.content) {
        auto type = block_type(block);
        if (type == "text") {
            texts.push_back(text_member(block, "text"));
        } else if (type == "tool_result") {
            auto id = text_member(block, "tool_use_id");
            auto result = tool_result_text(block);
            if (dialect == Dialect::Local) {
                // A result whose id matches no earlier tool_use is still sent, with an empty tool
                // name.
                auto found = names.find(id);
                out.push_back({{"role", "tool"}, {"tool_name", found == names.end() ? "" : found->second},
                               {"content", result}});
            } else {
                out.push_back({{"role", "tool"}, {"tool_call_id", id}, {"content", result}});
            }
        }
    }
    if (texts.empty())
        return;
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined += (i == 0 ? "" : "\n\n") + texts[i];
    out.push_back({{"role", "user"}, {"content", joined}});
}

// The text and tool_use blocks of a reply message (local and OpenAI-style dialects).
std::expected<std::vector<json>, std::string> message_blocks(json const& message, std::string const& id_prefix) {
    std::vector<json> blocks;
    auto text = content_to_text(member(message, "content"));
    if (!text.empty())
        blocks.push_back({{"type", "text"}, {"text", text}});
    auto const* calls = member(message, "tool_calls");
    if (calls == nullptr || !calls->is_array())
        return blocks;
    for (size_t j = 0; j < calls->size(); ++j) {
        auto const& call = (*calls)[j];
        json::json_pointer name_at("/function/name");
        std::string name;
        if (call.contains(name_at) && call.at(name_at).is_string())
            name = call.at(name_at).get<std::string>();
        // One nameless call rejects the whole reply, including its text and the calls already
        // read. An entry that is not an object ends here too, since it has no name to find.
        if (name.empty())
            return std::unexpected("le modèle a renvoyé un appel d'outil sans nom");
        json::json_pointer arguments_at("/function/arguments");
        auto input = parse_tool_arguments(call.contains(arguments_at) ? &call.at(arguments_at) : nullptr, name);
        if (!input)
            return std::unexpected(input.error());
        auto id = text_member(call, "id");
        // A result can only be matched to its call by id, so a missing one is made from the prefix
        // and the position: with prefix "call_3_" the second call becomes "call_3_1".
        if (id.empty())
            id = id_prefix + std::to_string(j);
        blocks.push_back({{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", std::move(*input)}});
    }
    return blocks;
}

bool has_tool_use(std::vector<json> const& blocks) {
    for (auto const& block : blocks)
        if (block_type(block) == "tool_use")
            return true;
    return false;
}

// `allow_empty` decides what an empty reported name means: false falls back to the requested
// model, true keeps the empty name, which clean_model_name turns into "inconnu".
std::string reported_model(json const& reply, std::string_view requested, bool allow_empty) {
    auto const* model = member(reply, "model");
    if (model != nullptr && model->is_string() && (allow_empty || !model->get<std::string>().empty()))
        return clean_model_name(model->get<std::string>());
    return clean_model_name(requested);
}

} // namespace

// Stops at the first problem found. Message numbers in the errors count from 0. Block types are
// only required to be present, so an unknown type passes here and is dropped later by
// convert_messages.
std::expected<void, MindraError> validate_chat_input(MindraChatInput const& input) {
    if (input.messages.empty())
        return std::unexpected(MindraError::invalid_input("conversation vide"));
    for (size_t i = 0; i < input.messages.size(); ++i) {
        auto const& message = input.messages[i];
        // convert_messages treats whatever is not "assistant" as a user message, so other roles
        // have to be refused here.
        if (message.role != "user" && message.role != "assistant")
            return std::unexpected(MindraError::invalid_input(fmt::format(
                "message {} : rôle « {} » invalide (attendu : user | assistant)", i, message.role)));
        for (auto const& block : message.content)
            if (block_type(block).empty())
                return std::unexpected(
                    MindraError::invalid_input(fmt::format("message {} : bloc de contenu sans champ `type`", i)));
    }
    // back() needs a non-empty list, which the first check ensures.
    if (input.messages.back().role != "user")
        return std::unexpected(MindraError::invalid_input(
            "le dernier message doit venir de l'utilisateur (pas de réponse pré-remplie)"));
    for (auto const& tool : input.tools) {
        if (trim_white_space(tool.name).empty())
            return std::unexpected(MindraError::invalid_input("outil sans nom"));
        if (!tool.input_schema.is_object())
            return std::unexpected(MindraError::invalid_input(
                fmt::format("outil « {} » : `input_schema` doit être un objet JSON", tool.name)));
    }
    // An absent limit is fine, as the body builders handle it; an explicit 0 is refused.
    if (input.max_tokens && *input.max_tokens == 0)
        return std::unexpected(MindraError::invalid_input("max_tokens doit être ≥ 1"));
    return {};
}

std::expected<size_t, MindraError> check_chat_body_size(json const& body) {
    // Measures the compact form. The replace handler substitutes invalid UTF-8 instead of
    // throwing, so bad text cannot end the check with an exception.
    auto size = body.dump(-1, ' ', false, json::error_handler_t::replace).size();
    if (size > CHAT_BODY_MAX_BYTES)
        return std::unexpected(MindraError::invalid_input(
            fmt::format("conversation trop volumineuse ({} octets, max {})", size, CHAT_BODY_MAX_BYTES)));
    return size;
}

// Accepts both shapes a reply's content can take: a plain string, or an array whose text blocks
// are joined without a separator. Null, a missing member or another type gives an empty text.
std::string content_to_text(json const* value) {
    if (value == nullptr)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    std::string text;
    if (value->is_array())
        for (auto const& item : *value)
            if (block_type(item) == "text")
                text += text_member(item, "text");
    return text;
}

json convert_messages(MindraChatInput const& input, Dialect dialect) {
    auto out = json::array();
    // The system prompt becomes the first message here, and a blank one is left out altogether.
    if (input.system) {
        auto system = trim_white_space(*input.system);
        if (!system.empty())
            out.push_back({{"role", "system"}, {"content", system}});
    }
    // Lives for one conversion and is filled in message order, so a tool_use must come before the
    // result that refers to it.
    std::map<std::string, std::string> names;
    for (auto const& message : input.messages) {
        if (message.role == "assistant")
            convert_assistant(message, dialect, names, out);
        else
            convert_user(message, dialect, names, out);
    }
    return out;
}

// Wraps each definition in the function form shared by the two dialects; the input schema goes
// under "parameters".
json convert_tools(std::vector<ToolDef> const& tools) {
    auto out = json::array();
    for (auto const& tool : tools)
        out.push_back({{"type", "function"},
                       {"function", {{"name", tool.name}, {"description", tool.description},
                                     {"parameters", tool.input_schema}}}});
    return out;
}

// Streaming is switched off because the parser expects one complete JSON reply. The token limit
// sits under "options" as num_predict, and is left out when not set, so the server's own default
// applies.
json ollama_chat_body(MindraChatInput const& input, std::string_view model) {
    json body = {{"model", trim_white_space(model)}, {"messages", convert_messages(input, Dialect::Local)},
                 {"stream", false}};
    if (!input.tools.empty())
        body["tools"] = convert_tools(input.tools);
    if (input.max_tokens)
        body["options"] = {{"num_predict", *input.max_tokens}};
    return body;
}

// Differs from the local body in the message dialect and in the token limit, which is a top-level
// max_tokens here.
json chat_completions_body(MindraChatInput const& input, std::string_view model) {
    json body = {{"model", trim_white_space(model)}, {"messages", convert_messages(input, Dialect::OpenAi)},
                 {"stream", false}};
    if (!input.tools.empty())
        body["tools"] = convert_tools(input.tools);
    if (input.max_tokens)
        body["max_tokens"] = *input.max_tokens;
    return body;
}

bool supports_server_side_fallback(std::string_view model) {
    // A prefix test, so names with a further suffix match as well; surrounding white space is
    // ignored but letter case counts.
    auto trimmed = trim_white_space(model);
    for (std::string_view prefix : {"claude-opus-5", "claude-fable-5", "claude-sonnet-5-5"})
        if (trimmed.starts_with(prefix))
            return true;
    return false;
}

json anthropic_request_body(std::string_view model, MindraChatInput const& input, bool fallback) {
    auto messages = json::array();
    // Roles and content blocks are copied without conversion, because the conversation already
    // uses this API's block format.
    for (auto const& message : input.messages)
        messages.push_back({{"role", message.role}, {"content", message.content}});
    json body = {{"model", trim_white_space(model)},
                 {"max_tokens", input.max_tokens ? *input.max_tokens : 16000u},
                 {"messages", std::move(messages)}};
    // The system prompt is a field of its own here, not a message.
    if (input.system) {
        auto system = trim_white_space(*input.system);
        if (!system.empty())
            body["system"] = system;
    }
    if (!input.tools.empty()) {
        auto tools = json::array();
        for (auto const& tool : input.tools)
            tools.push_back({{"name", tool.name}, {"description", tool.description},
                             {"input_schema", tool.input_schema}});
        body["tools"] = std::move(tools);
    }
    if (fallback)
        body["fallbacks"] = "default";
    return body;
}

// Brings the forms in which models send arguments to one object. Missing, null or blank arguments
// mean a call without parameters and give {}; an object is copied; a string is parsed. A number,
// an array or the string "[1]" is refused with the tool's name in the message.
std::expected<json, std::string> parse_tool_arguments(json const* value, std::string_view tool_name) {
    auto not_object = [&] {
        return std::unexpected(fmt::format(
            "le modèle a renvoyé des arguments qui ne sont pas un objet JSON pour l'outil « {} »", tool_name));
    };
    if (value == nullptr || value->is_null())
        return json::object();
    if (value->is_object())
        return *value;
    if (!value->is_string())
        return not_object();
    auto const& text = value->get_ref<std::string const&>();
    if (trim_white_space(text).empty())
        return json::object();
    // Checked before parsing, so deeply nested text is refused without the parser building it.
    if (json_nesting_exceeds(text))
        return std::unexpected(fmt::format(
            "le modèle a renvoyé des arguments JSON invalides pour l'outil « {} » (imbrication trop profonde)", tool_name));
    try {
        auto parsed = json::parse(text);
        if (!parsed.is_object())
            return not_object();
        return parsed;
    } catch (json::parse_error const& error) {
        return std::unexpected(fmt::format(
            "le modèle a renvoyé des arguments JSON invalides pour l'outil « {} » ({})", tool_name, error.what()));
    }
}

// Keeps ASCII letters, digits and "+-./:@_" and drops the rest, so the name is plain printable
// text: " my model*v2 " gives "mymodelv2".
std::string clean_model_name(std::string_view text) {
    std::string kept;
    for (char c : trim_white_space(text)) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("+-./:@_").find(c) != std::string_view::npos;
        if (!allowed)
            continue;
        kept += c;
        // Counts kept characters, not those read, so the result has at most 128 bytes however long
        // the input is.
        if (kept.size() == 128)
            break;
    }
    return kept.empty() ? "inconnu" : kept;
}

std::optional<int64_t> integer_at(json const& reply, std::string const& pointer) {
    json::json_pointer where(pointer);
    if (!reply.contains(where))
        return std::nullopt;
    auto const& value = reply.at(where);
    // Unsigned values also count as integers in nlohmann::json; one above INT64_MAX would turn
    // negative in the conversion and is reported as absent. A fraction such as 12.0 is absent too.
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX))
        return value.get<int64_t>();
    return std::nullopt;
}

std::expected<ChatReply, MindraError> parse_ollama_chat_reply(json const& reply, std::string_view model,
                                                             size_t message_count) {
    auto const* message = member(reply, "message");
    if (message == nullptr)
        return std::unexpected(MindraError::unavailable("réponse Ollama sans `message`"));
    // The message count in the prefix keeps made-up ids of different turns apart: with 3 messages
    // sent, the first call without an id becomes "call_3_0".
    auto blocks = message_blocks(*message, fmt::format("call_{}_", message_count));
    if (!blocks)
        return std::unexpected(MindraError::unavailable(fmt::format("Ollama : {}", blocks.error())));
    ChatReply parsed;
    bool tool_use = has_tool_use(*blocks);
    auto const* done = member(reply, "done_reason");
    if (done != nullptr && done->is_string()) {
        auto reason = done->get<std::string>();
        // The length limit is tested first, since a cut-off reply may hold incomplete calls. Tool
        // use comes next, so a reply ending with "stop" that contains a call is still reported as
        // "tool_use".
        parsed.stop_reason = reason == "length" ? "max_tokens"
                             : tool_use         ? "tool_use"
                             : reason == "stop" ? "end_turn"
                                                : "other";
    } else {
        // Without a usable done_reason, the blocks themselves show whether a tool is wanted.
        parsed.stop_reason = tool_use ? "tool_use" : "other";
    }
    parsed.content = std::move(*blocks);
    parsed.model = reported_model(reply, model, false);
    parsed.tokens_in = integer_at(reply, "/prompt_eval_count");
    parsed.tokens_out = integer_at(reply, "/eval_count");
    return parsed;
}

// A reply without the expected structure is a CloudError, while one whose tool calls cannot be
// read is a BadResponse. Only the first choice is used.
std::expected<ChatReply, MindraError> parse_chat_completions_reply(json const& reply, std::string_view model) {
    using Cause = MindraError::Cause;
    json::json_pointer choice_at("/choices/0");
    if (!reply.contains(choice_at))
        return std::unexpected(MindraError::cloud(Cause::CloudError, "réponse du fournisseur sans `choices[0]`"));
    auto const& choice = reply.at(choice_at);
    auto const* message = member(choice, "message");
    if (message == nullptr)
        return std::unexpected(
            MindraError::cloud(Cause::CloudError, "réponse du fournisseur sans `choices[0].message`"));
    auto blocks = message_blocks(*message, "call_");
    if (!blocks)
        return std::unexpected(MindraError::cloud(Cause::BadResponse, blocks.error()));
    ChatReply parsed;
    auto const* finish = member(choice, "finish_reason");
    auto reason = finish != nullptr && finish->is_string() ? finish->get<std::string>() : std::string();
    // Order matters: a filtered or truncated reply keeps that reason even when it contains tool
    // calls, so neither is taken for a normal request to run a tool.
    parsed.stop_reason = reason == "content_filter" ? "refusal"
                         : reason == "length"       ? "max_tokens"
                         : has_tool_use(*blocks)    ? "tool_use"
                         : reason == "stop"         ? "end_turn"
                                                    : "other";
    parsed.content = std::move(*blocks);
    parsed.model = reported_model(reply, model, false);
    parsed.tokens_in = integer_at(reply, "/usage/prompt_tokens");
    parsed.tokens_out = integer_at(reply, "/usage/completion_tokens");
    return parsed;
}

std::expected<ChatReply, MindraError> parse_anthropic_reply(json const& reply, std::string_view model) {
    ChatReply parsed;
    auto const* stop = member(reply, "stop_reason");
    // Stays "other" unless the reason is one of the four known names, so callers see a fixed set
    // of values.
    parsed.stop_reason = "other";
    if (stop != nullptr && stop->is_string())
        for (std::string_view known : {"refusal", "max_tokens", "end_turn", "tool_use"})
            if (stop->get<std::string>() == known)
                parsed.stop_reason = std::string(known);
    auto const* content = member(reply, "content");
    // Blocks are taken over unchanged, including types this code does not know. They can thus go
    // back in a later request as they came.
    if (content != nullptr && content->is_array())
        parsed.content.assign(content->begin(), content->end());
    else if (parsed.stop_reason != "refusal")
        return std::unexpected(
            MindraError::cloud(MindraError::Cause::CloudError, "réponse Anthropic sans `content`"));
    parsed.model = reported_model(reply, model, true);
    parsed.tokens_in = integer_at(reply, "/usage/input_tokens");
    parsed.tokens_out = integer_at(reply, "/usage/output_tokens");
    return parsed;
}

} // namespace varelix::mindra
