// Why a move to the trash failed, in the five cases the page may be told about, and the one
// text each becomes.
#pragma once

#include <cstdint>
#include <string>

namespace varelix::foldane {

struct TrashFailure {
    enum class Variant { Unknown, Os, TargetedRoot, CouldNotAccess, CanonicalizePath };
    Variant variant = Variant::Unknown;
    int32_t code = 0; // Os only
    std::string text; // description, target or original, by variant

    // "TargetedRoot", or the variant and its fields: Os { code: 1, description: "…" }.
    [[nodiscard]] std::string render() const;
    // "Error during a `trash` operation: {render()}"
    [[nodiscard]] std::string message() const;
};

} // namespace varelix::foldane
