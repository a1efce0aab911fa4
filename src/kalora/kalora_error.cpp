/*
 * Turns a command error into readable text by putting a fixed prefix for its kind before its
 * message, except for a missing session, which has a fixed text alone.
 */
#include "kalora/kalora_error.h"

namespace varelix::kalora {

std::string display(CommandError const& error) {
    switch (error.kind) {
    case CommandError::Kind::SessionRequired: return "Session required";
    case CommandError::Kind::DatabaseError: return "Database error: " + error.message;
    case CommandError::Kind::InvalidInput: return "Invalid input: " + error.message;
    case CommandError::Kind::NotFound: return "Event not found: " + error.message;
    case CommandError::Kind::Internal: return "Internal error: " + error.message;
    }
    return error.message;
}

} // namespace varelix::kalora
