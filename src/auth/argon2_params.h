// The cost parameters of the key derivation, kept in auth/argon2_params.json. The file is
// the only source of the costs used for opening and wrapping alike, so the reader refuses
// costs outside sane bounds: a crafted file must neither make a login allocate gigabytes
// nor reduce the derivation to almost no work.
#pragma once

#include "auth/auth_error.h"
#include "auth/key_file_json.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix {

struct Argon2Params {
    uint32_t version = 1;
    std::string algorithm = "Argon2id";
    uint32_t argon2_version = 19;
    uint32_t memory_cost = 65536; // KiB
    uint32_t time_cost = 3;
    uint32_t parallelism = 4;
    uint32_t output_len = 32;

    bool operator==(Argon2Params const&) const = default;
};

// Bounds applied when the file is read (the defaults sit well inside them).
inline constexpr uint32_t argon2_min_memory_kib = 8 * 1024;
inline constexpr uint32_t argon2_max_memory_kib = 1024 * 1024;
inline constexpr uint32_t argon2_max_time_cost = 16;
inline constexpr uint32_t argon2_max_parallelism = 16;

// 64 MiB, 3 passes, 4 lanes, 32-byte output. Tests may swap in cheaper costs with
// ScopedArgon2ParamsForTests; nothing else changes them.
[[nodiscard]] Argon2Params default_argon2_params();

// Test hook: while alive, default_argon2_params() answers `params` (which must respect
// the bounds above). Never used by the program itself.
class ScopedArgon2ParamsForTests {
public:
    explicit ScopedArgon2ParamsForTests(Argon2Params const& params);
    ~ScopedArgon2ParamsForTests();
    ScopedArgon2ParamsForTests(ScopedArgon2ParamsForTests const&) = delete;
    ScopedArgon2ParamsForTests& operator=(ScopedArgon2ParamsForTests const&) = delete;
};

// The record's fields only (`ParamsJsonInvalid`), as carried inside a backup's header.
[[nodiscard]] std::expected<Argon2Params, AuthError> argon2_params_from_json(KeyFileJson const& json);
// Version 1, "Argon2id", Argon2 version 19 and the cost bounds: what every reader of
// parameters from outside applies before deriving anything with them.
[[nodiscard]] std::expected<void, AuthError> check_argon2_params(Argon2Params const& params);
[[nodiscard]] KeyFileJson argon2_params_to_json(Argon2Params const& params);

// Text of a params file: version 1, "Argon2id", Argon2 version 19, then the cost bounds
// (`InvalidParams` naming the field and the bounds).
[[nodiscard]] std::expected<Argon2Params, AuthError> parse_argon2_params(std::string_view text);
// `Io` when the file cannot be read or is not UTF-8, else as parse_argon2_params.
[[nodiscard]] std::expected<Argon2Params, AuthError> read_argon2_params(std::filesystem::path const& path);

[[nodiscard]] std::string argon2_params_to_text(Argon2Params const& params);
// Written in place after creating the parent folders (account creation only).
[[nodiscard]] std::expected<void, AuthError> write_argon2_params_file(std::filesystem::path const& path,
                                                                      Argon2Params const& params);

} // namespace varelix
