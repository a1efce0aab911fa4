// The byte limits of the story bible's texts, measured on UTF-8 as received.
#pragma once

#include <cstddef>

namespace varelix::scriva::bible_limits {

inline constexpr size_t name_bytes = 200;
inline constexpr size_t label_bytes = 200;
inline constexpr size_t description_bytes = 5000;
inline constexpr size_t properties_bytes = 102400;
inline constexpr size_t attribute_key_bytes = 100;
inline constexpr size_t value_text_bytes = 5000;
inline constexpr size_t snippet_bytes = 500;

} // namespace varelix::scriva::bible_limits
