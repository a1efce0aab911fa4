// How many key derivations may run at once. Each one holds its whole memory cost (64 MiB
// by default) while it runs, so unbounded concurrent logins could take gigabytes; past the
// limit a derivation waits for a slot instead.
#pragma once

#include <cstddef>

namespace varelix {

inline constexpr std::size_t MAX_CONCURRENT_DERIVATIONS = 4;

// Holds one slot for its lifetime; the constructor blocks until one is free. Waiters are
// not ordered, but every slot released wakes one of them.
class DerivationSlot {
public:
    DerivationSlot();
    ~DerivationSlot();
    DerivationSlot(DerivationSlot const&) = delete;
    DerivationSlot& operator=(DerivationSlot const&) = delete;
};

} // namespace varelix
