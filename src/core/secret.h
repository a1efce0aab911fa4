// Owning buffer for passwords, phrases and keys: wiped with sodium_memzero when it dies
// or is reassigned, never copied implicitly, never printable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(size_t size);
    SecretBytes(void const* data, size_t size);
    static SecretBytes from_text(std::string_view text) { return SecretBytes(text.data(), text.size()); }
    // Takes the text and wipes the source string.
    static SecretBytes take(std::string& text);

    SecretBytes(SecretBytes const&) = delete;
    SecretBytes& operator=(SecretBytes const&) = delete;
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    [[nodiscard]] SecretBytes clone() const { return SecretBytes(data(), size()); }
    [[nodiscard]] uint8_t* data() { return m_bytes.data(); }
    [[nodiscard]] uint8_t const* data() const { return m_bytes.data(); }
    [[nodiscard]] size_t size() const { return m_bytes.size(); }
    [[nodiscard]] bool empty() const { return m_bytes.empty(); }
    [[nodiscard]] std::span<uint8_t const> bytes() const { return m_bytes; }
    [[nodiscard]] std::string_view view() const {
        return {reinterpret_cast<char const*>(m_bytes.data()), m_bytes.size()};
    }
    void wipe();

private:
    std::vector<uint8_t> m_bytes;
};

// Wipes a std::string's buffer in place (for texts that briefly held a secret).
void wipe_string(std::string& text);

} // namespace varelix
