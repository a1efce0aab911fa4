// Compact JSON written straight into a text, for documents too large to build as a tree
// first (a workbook version holds every cell). The bytes are those the JSON library's
// compact dump writes for the same values: strings keep their UTF-8 as it is, only the
// quote, the backslash and the control characters are escaped, and text that is not valid
// UTF-8 fails the writing, as the library refuses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varelix {

class JsonText {
public:
    // Opens an object or an array; `key` names the member when inside an object.
    void open_object(std::string_view key = {});
    void close_object();
    void open_array(std::string_view key = {});
    void close_array();

    void text(std::string_view key, std::string_view value);
    void optional_text(std::string_view key, std::optional<std::string> const& value);
    void integer(std::string_view key, int64_t value);
    void optional_integer(std::string_view key, std::optional<int64_t> const& value);
    void null(std::string_view key);

    // Whether a string that is not valid UTF-8 was met (the text is then unusable).
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] std::string take() { return std::move(m_out); }
    // The text written since the start or the last forget_written(): a writer of a text
    // too large to hold hands it on in pieces and forgets them, its place in the
    // document kept.
    [[nodiscard]] std::string_view written() const { return m_out; }
    void forget_written() { m_out.clear(); }
    void reserve(size_t bytes) { m_out.reserve(bytes); }

private:
    // The separator before a value and, inside an object, its key.
    void member(std::string_view key);
    void string(std::string_view value);

    std::string m_out;
    std::string m_containers; // '{' or '[' per open container
    bool m_first = true;
    bool m_failed = false;
};

} // namespace varelix
