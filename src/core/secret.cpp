// SecretBytes: the wiping owner of secret material.
#include "core/secret.h"

#include <sodium.h>

#include <cstring>

namespace varelix {

SecretBytes::SecretBytes(size_t size) : m_bytes(size, 0) {}

SecretBytes::SecretBytes(void const* data, size_t size) : m_bytes(size) {
    // memcpy must not get a null pointer even for zero bytes, and an empty view may hold one.
    if (size)
        std::memcpy(m_bytes.data(), data, size);
}

SecretBytes SecretBytes::take(std::string& text) {
    SecretBytes out(text.data(), text.size());
    wipe_string(text);
    return out;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // The old secret is wiped before the vector lets go of its buffer; without the self-check,
        // a self-move would destroy the value.
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes() { wipe(); }

void SecretBytes::wipe() {
    if (!m_bytes.empty())
        sodium_memzero(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

void wipe_string(std::string& text) {
    // The wipe must precede clear(), which sets the size to 0 and leaves the old characters in the
    // buffer.
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

} // namespace varelix
