// Reading, bounding and writing auth/argon2_params.json.
#include "auth/argon2_params.h"

#include "auth/key_file_json.h"
#include "core/private_files.h"
#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/unicode_text.h"

#include <fmt/format.h>

#include <cassert>
#include <mutex>
#include <optional>

namespace varelix {

namespace {

// Turns the Argon2 costs into JSON and back, and decides which costs are acceptable. Reading goes
// through text, JSON and record before the values are checked, and the first failure ends it.
// Writing takes the reverse path without checking the values. The defaults used for a new account
// come from the struct's initialisers unless a test override is set; the mutex guards that
// override, which is shared by the whole process.
std::mutex test_params_mutex;
// Empty means that the built-in defaults apply.
std::optional<Argon2Params> test_params;

// Both ends are inclusive: memory_cost may run from 8192 to 1048576 KiB, so the default 65536
// passes and 4096 is refused. A zero time_cost or parallelism fails its lower bound. Only the
// first field out of range is reported.
std::expected<void, AuthError> check_bounds(Argon2Params const& p) {
    if (p.memory_cost < argon2_min_memory_kib || p.memory_cost > argon2_max_memory_kib)
        return std::unexpected(AuthError::invalid_params(fmt::format(
            "memory_cost {} KiB hors bornes ({} à {})", p.memory_cost, argon2_min_memory_kib, argon2_max_memory_kib)));
    if (p.time_cost < 1 || p.time_cost > argon2_max_time_cost)
        return std::unexpected(AuthError::invalid_params(
            fmt::format("time_cost {} hors bornes (1 à {})", p.time_cost, argon2_max_time_cost)));
    if (p.parallelism < 1 || p.parallelism > argon2_max_parallelism)
        return std::unexpected(AuthError::invalid_params(
            fmt::format("parallelism {} hors bornes (1 à {})", p.parallelism, argon2_max_parallelism)));
    return {};
}

} // namespace

Argon2Params default_argon2_params() {
    std::lock_guard lock(test_params_mutex);
    // Returned by value, so the caller's copy is unaffected when the override changes after the
    // lock is released.
    return test_params ? *test_params : Argon2Params{};
}

ScopedArgon2ParamsForTests::ScopedArgon2ParamsForTests(Argon2Params const& params) {
    assert(check_bounds(params).has_value());
    std::lock_guard lock(test_params_mutex);
    test_params = params;
}

ScopedArgon2ParamsForTests::~ScopedArgon2ParamsForTests() {
    std::lock_guard lock(test_params_mutex);
    // Goes back to the built-in defaults, not to an earlier override, so use one instance at a
    // time.
    test_params.reset();
}

std::expected<Argon2Params, AuthError> argon2_params_from_json(KeyFileJson const& json) {
    KeyRecordReader record(json, "Argon2Params",
                           {"version", "algorithm", "argon2_version", "memory_cost", "time_cost", "parallelism",
                            "output_len"});
    // The initial values do not survive a successful read: each of the seven fields is either
    // overwritten or ends in a fault.
    Argon2Params p;
    std::string fault;
    // Keeps the first fault and turns later calls into no-ops. If time_cost cannot be read,
    // parallelism and output_len are skipped and the error still speaks of time_cost.
    auto u32 = [&](std::string_view name, uint32_t& out) {
        if (!fault.empty())
            return;
        auto value = record.u32(name);
        if (value)
            out = *value;
        else
            fault = value.error();
    };
    u32("version", p.version);
    // Same guard as in the lambda, needed here because the algorithm is text and does not go
    // through it.
    if (fault.empty()) {
        auto algorithm = record.text("algorithm");
        if (algorithm)
            p.algorithm = *algorithm;
        else
            fault = algorithm.error();
    }
    u32("argon2_version", p.argon2_version);
    u32("memory_cost", p.memory_cost);
    u32("time_cost", p.time_cost);
    u32("parallelism", p.parallelism);
    u32("output_len", p.output_len);
    if (!fault.empty())
        return std::unexpected(AuthError::params_json_invalid(fault));
    return p;
}

// The format version is tested first, since the other fields are only known to have this meaning
// in version 1. A version 2 record with excessive costs is therefore reported as an unsupported
// version, not as bad costs.
std::expected<void, AuthError> check_argon2_params(Argon2Params const& p) {
    if (p.version != 1)
        return std::unexpected(AuthError::unsupported_format_version(p.version));
    if (p.argon2_version != 19)
        return std::unexpected(AuthError::unknown_argon2_version(p.argon2_version));
    if (p.algorithm != "Argon2id")
        return std::unexpected(AuthError::unknown_algorithm(p.algorithm));
    return check_bounds(p);
}

// Broken JSON and a malformed record both give ParamsJsonInvalid; a well-formed record with
// unacceptable values keeps the more specific error of check_argon2_params.
std::expected<Argon2Params, AuthError> parse_argon2_params(std::string_view text) {
    auto json = parse_key_file_json(text);
    if (!json)
        return std::unexpected(AuthError::params_json_invalid(json.error()));
    auto p = argon2_params_from_json(*json);
    if (!p)
        return std::unexpected(p.error());
    auto checked = check_argon2_params(*p);
    if (!checked)
        return std::unexpected(checked.error());
    return p;
}

std::expected<Argon2Params, AuthError> read_argon2_params(std::filesystem::path const& path) {
    auto text = read_file_text(path);
    if (!text)
        return std::unexpected(AuthError::io(text.error()));
    // Tested before parsing, so that wrong encoding is reported as Io and not as malformed JSON.
    if (!is_valid_utf8(*text))
        return std::unexpected(AuthError::io("stream did not contain valid UTF-8"));
    return parse_argon2_params(*text);
}

// The names must stay equal to those argon2_params_from_json reads, including the list given to
// its record reader, or a written file could not be read back.
KeyFileJson argon2_params_to_json(Argon2Params const& p) {
    KeyFileJson json;
    json["version"] = p.version;
    json["algorithm"] = p.algorithm;
    json["argon2_version"] = p.argon2_version;
    json["memory_cost"] = p.memory_cost;
    json["time_cost"] = p.time_cost;
    json["parallelism"] = p.parallelism;
    json["output_len"] = p.output_len;
    return json;
}

std::string argon2_params_to_text(Argon2Params const& p) {
    auto text = pretty_key_file_json(argon2_params_to_json(p));
    // An empty text stands for a failed serialisation, which cannot be confused with a result
    // since a JSON object has at least its braces.
    return text ? *text : std::string();
}

std::expected<void, AuthError> write_argon2_params_file(std::filesystem::path const& path, Argon2Params const& params) {
    std::error_code ec;
    // A bare file name has no parent, and there is then no folder to create.
    if (path.has_parent_path()) {
        auto created = create_private_folders(path.parent_path());
        if (!created)
            return std::unexpected(AuthError::io(created.error()));
    }
    auto text = argon2_params_to_text(params);
    // Stops here so that a failed serialisation does not replace the target with an empty file.
    if (text.empty())
        return std::unexpected(AuthError::params_json_invalid("serialisation impossible"));
    // Not secret and rewritten only at account creation, where no earlier copy is worth
    // keeping; still flushed so that the key files never point at a half-written one.
    auto written = write_file_atomically(path, text);
    if (!written)
        return std::unexpected(AuthError::io(written.error()));
    return {};
}

} // namespace varelix
