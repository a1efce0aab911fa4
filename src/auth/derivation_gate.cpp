// DerivationSlot: a counting semaphore shared by every derivation of the process.
#include "auth/derivation_gate.h"

#include <semaphore>

namespace varelix {

namespace {

std::counting_semaphore<MAX_CONCURRENT_DERIVATIONS>& derivation_slots() {
    static std::counting_semaphore<MAX_CONCURRENT_DERIVATIONS> slots(MAX_CONCURRENT_DERIVATIONS);
    return slots;
}

} // namespace

DerivationSlot::DerivationSlot() { derivation_slots().acquire(); }

DerivationSlot::~DerivationSlot() { derivation_slots().release(); }

} // namespace varelix
