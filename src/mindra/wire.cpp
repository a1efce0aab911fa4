// Reading the assistant's records out of their JSON arguments, and writing its replies with
// their keys in the declared order.
#include "mindra/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

#include <utility>

namespace varelix::mindra {

using nlohmann::json;

namespace {

// Turns the arguments of three commands into typed records, and four kinds of result back into
// JSON. Chat input is read by hand: the helpers check that a value is an object, fetch its fields
// by name and test their types, and the first failure is returned at once through std::expected.
// Settings and task input go through RecordReader instead. Errors made here name the argument as
// "input", however deep in the record the bad value lies. The writers build ordered_json, which
// keeps keys in the order they are inserted.
constexpr std::string_view INPUT = "input";

// The member of `object` by name, nullptr when absent.
json const* find(json const& object, char const* name) {
    // The result points into `object` and must not outlive it. A key that is present with the
    // value null gives a pointer to a JSON null, so callers can tell it from an absent key.
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// Checks presence only: a field set to null passes here, and it is the type test in required_text
// or required_array that turns it down.
std::expected<json const*, ArgError> required(Args const& args, json const& object, char const* name) {
    auto const* value = find(object, name);
    if (value == nullptr)
        return std::unexpected(args.invalid(INPUT, std::string("missing field `") + name + "`"));
    return value;
}

std::expected<std::string, ArgError> required_text(Args const& args, json const& object, char const* name) {
    auto value = required(args, object, name);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_string())
        return std::unexpected(args.invalid_type(INPUT, **value, "a string"));
    return (*value)->get<std::string>();
}

std::expected<json const*, ArgError> required_array(Args const& args, json const& object, char const* name) {
    auto value = required(args, object, name);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_array())
        return std::unexpected(args.invalid_type(INPUT, **value, "a sequence"));
    return *value;
}

// `name` serves the error text alone, so a tool given as a string is reported against "struct
// ToolDef". This test comes before the lookups by name, which would report a non-object merely as
// having a missing field.
std::expected<json const*, ArgError> object_of(Args const& args, json const& value, std::string_view name) {
    if (!value.is_object())
        return std::unexpected(args.invalid_type(INPUT, value, "struct " + std::string(name)));
    return &value;
}

std::expected<ChatMessage, ArgError> read_message(Args const& args, json const& value) {
    auto object = object_of(args, value, "ChatMessage");
    if (!object)
        return std::unexpected(object.error());
    auto role = required_text(args, **object, "role");
    if (!role)
        return std::unexpected(role.error());
    auto content = required_array(args, **object, "content");
    if (!content)
        return std::unexpected(content.error());
    // The content blocks are copied as raw JSON, with no check of their inner form; an empty list
    // is accepted.
    return ChatMessage{std::move(*role), std::vector<json>((*content)->begin(), (*content)->end())};
}

std::expected<ToolDef, ArgError> read_tool(Args const& args, json const& value) {
    auto object = object_of(args, value, "ToolDef");
    if (!object)
        return std::unexpected(object.error());
    auto name = required_text(args, **object, "name");
    if (!name)
        return std::unexpected(name.error());
    auto description = required_text(args, **object, "description");
    if (!description)
        return std::unexpected(description.error());
    // The schema may be any JSON value, even null, because only its presence is tested.
    auto schema = required(args, **object, "input_schema");
    if (!schema)
        return std::unexpected(schema.error());
    return ToolDef{std::move(*name), std::move(*description), **schema};
}

} // namespace

std::expected<MindraChatInput, ArgError> read_chat_input(Args const& args) {
    auto value = args.value(INPUT);
    if (!value)
        return std::unexpected(value.error());
    auto object = object_of(args, *value, "MindraChatInput");
    if (!object)
        return std::unexpected(object.error());
    MindraChatInput input;
    // Null counts as absent here, and either one leaves input.system as constructed.
    if (auto const* system = find(**object, "system"); system != nullptr && !system->is_null()) {
        if (!system->is_string())
            return std::unexpected(args.invalid_type(INPUT, *system, "a string"));
        input.system = system->get<std::string>();
    }
    auto messages = required_array(args, **object, "messages");
    if (!messages)
        return std::unexpected(messages.error());
    for (auto const& item : **messages) {
        auto message = read_message(args, item);
        if (!message)
            return std::unexpected(message.error());
        input.messages.push_back(std::move(*message));
    }
    // Absent means no tools, but null is not taken as absent: it reaches the array test and is
    // refused.
    if (auto const* tools = find(**object, "tools"); tools != nullptr) {
        if (!tools->is_array())
            return std::unexpected(args.invalid_type(INPUT, *tools, "a sequence"));
        for (auto const& item : *tools) {
            auto tool = read_tool(args, item);
            if (!tool)
                return std::unexpected(tool.error());
            input.tools.push_back(std::move(*tool));
        }
    }
    auto task_type = required_text(args, **object, "task_type");
    if (!task_type)
        return std::unexpected(task_type.error());
    input.task_type = std::move(*task_type);
    if (auto const* max = find(**object, "max_tokens"); max != nullptr && !max->is_null()) {
        // Negative numbers and floating-point ones such as 5.0 are not stored as unsigned, so the
        // first test refuses them before get could convert them. The second keeps the narrowing
        // below from wrapping: 4294967295 passes, while 4294967296 would become 0.
        if (!max->is_number_unsigned() || max->get<uint64_t>() > UINT32_MAX)
            return std::unexpected(args.invalid_type(INPUT, *max, "u32"));
        input.max_tokens = max->get<uint32_t>();
    }
    return input;
}

std::expected<MindraSettingsInput, ArgError> read_settings_input(Args const& args) {
    auto value = args.value(INPUT);
    if (!value)
        return std::unexpected(value.error());
    auto reader = RecordReader::open(args, INPUT, *value, "MindraSettingsInput");
    if (!reader)
        return std::unexpected(reader.error());
    auto level = reader->choice("level", {"N0", "N1", "N2"});
    if (!level)
        return std::unexpected(level.error());
    auto providers = reader->optional_text("providers_json");
    if (!providers)
        return std::unexpected(providers.error());
    // N0 is what remains after the two tests, so a level added to the choice list above needs its
    // own test here or it would be read as N0.
    auto parsed = *level == "N2" ? MindraLevel::N2 : *level == "N1" ? MindraLevel::N1 : MindraLevel::N0;
    return MindraSettingsInput{parsed, std::move(*providers)};
}

std::expected<MindraTaskInput, ArgError> read_task_input(Args const& args) {
    auto value = args.value(INPUT);
    if (!value)
        return std::unexpected(value.error());
    // Copied because the list form is replaced by an object below; the reader is opened on this
    // copy, which therefore has to stay alive until the last field is read.
    json object = *value;
    // The record may also come as its five values in declaration order.
    if (object.is_array()) {
        // Optional fields count as well and have to be written out as null: a list of three fails
        // with "invalid length 3".
        if (object.size() != 5)
            return std::unexpected(args.invalid(INPUT, "invalid length " + std::to_string(object.size()) +
                                                           ", expected struct MindraTaskInput with 5 elements"));
        json named = json::object();
        // Names pair with values by position, so reordering them changes what callers' lists mean.
        // For example, ["translate", "Hello", null, "fr", null] becomes task "translate", input
        // "Hello" and target_lang "fr", with tone and model_override null.
        char const* names[] = {"task", "input", "tone", "target_lang", "model_override"};
        for (size_t i = 0; i < 5; ++i)
            named[names[i]] = object[i];
        object = std::move(named);
    }
    auto reader = RecordReader::open(args, INPUT, object, "MindraTaskInput");
    if (!reader)
        return std::unexpected(reader.error());
    auto task = reader->choice("task", {"summarize", "rewrite", "translate", "free"});
    if (!task)
        return std::unexpected(task.error());
    auto text = reader->text("input");
    if (!text)
        return std::unexpected(text.error());
    auto tone = reader->optional_text("tone");
    if (!tone)
        return std::unexpected(tone.error());
    auto target = reader->optional_text("target_lang");
    if (!target)
        return std::unexpected(target.error());
    auto model = reader->optional_text("model_override");
    if (!model)
        return std::unexpected(model.error());
    MindraTaskInput input;
    // Free is the remainder, so a new task name in the choice list would be taken as Free until it
    // gets a branch here.
    input.task = *task == "summarize"   ? MindraTaskKind::Summarize
                 : *task == "rewrite"   ? MindraTaskKind::Rewrite
                 : *task == "translate" ? MindraTaskKind::Translate
                                        : MindraTaskKind::Free;
    input.input = std::move(*text);
    input.tone = std::move(*tone);
    input.target_lang = std::move(*target);
    input.model_override = std::move(*model);
    return input;
}

// The nested braces become an object only because each entry is a pair that starts with a string;
// one entry of another shape would turn the whole reply into an array.
nlohmann::ordered_json settings_json(MindraSettings const& settings) {
    return {{"level", level_text(settings.level)},
            {"providers_json", or_null(settings.providers_json)},
            {"updated_at", settings.updated_at}};
}

nlohmann::ordered_json chat_result_json(ChatOutcome const& outcome) {
    // Made an array explicitly so that a reply without blocks is written as [] and not as null.
    auto content = nlohmann::ordered_json::array();
    // Each block goes through text to become ordered_json; its own keys keep the order in which
    // dump wrote them.
    for (auto const& block : outcome.reply.content)
        content.push_back(nlohmann::ordered_json::parse(block.dump()));
    return {{"content", std::move(content)},
            {"stop_reason", outcome.reply.stop_reason},
            {"provider", outcome.provider},
            {"model", outcome.reply.model},
            {"tokens_in", or_null(outcome.reply.tokens_in)},
            {"tokens_out", or_null(outcome.reply.tokens_out)},
            {"duration_ms", outcome.duration_ms}};
}

nlohmann::ordered_json task_result_json(MindraTaskResult const& result) {
    return {{"output", result.output}, {"model", result.model}, {"duration_ms", result.duration_ms}};
}

nlohmann::ordered_json audit_row_json(AuditLogRow const& row) {
    return {{"id", row.id},
            {"created_at", row.created_at},
            {"provider", row.provider},
            {"model", row.model},
            {"task_type", row.task_type},
            {"outcome", row.outcome},
            {"request_bytes", row.request_bytes},
            {"response_bytes", or_null(row.response_bytes)},
            {"tokens_in", or_null(row.tokens_in)},
            {"tokens_out", or_null(row.tokens_out)},
            {"duration_ms", row.duration_ms},
            {"error_kind", or_null(row.error_kind)}};
}

} // namespace varelix::mindra
