// Display texts, wire form and AppError mapping of AuthError: the one place each is spelled.
#include "auth/auth_error.h"

#include <fmt/format.h>

#include <utility>

namespace varelix {

namespace {

// Gives each error kind its wire name, its payload shape and its AppError kind through one table,
// and its display text through a separate switch. Serialisation uses the table to choose which
// fields of the error go out, while the AppError conversion joins the table's kind with the
// display text. A new kind needs an entry in both switches. The payload shape must also agree with
// the fields its factory fills, since nothing checks this at run time.
enum class Payload { None, Text, Number, GotExpected };

// `payload` says which fields of AuthError hold meaning for this kind; `kind` points to a string
// literal and needs no release.
struct Row {
    char const* kind;
    Payload payload;
    AppError::Kind app_kind;
};

// There is no default case, so compilers that warn about unhandled enumerators can point out a
// kind added without a row. A value outside the enumeration would reach std::unreachable, which is
// undefined behaviour.
Row row(AuthError::Kind kind) {
    using K = AuthError::Kind;
    using A = AppError::Kind;
    switch (kind) {
    case K::Derivation: return {"Derivation", Payload::Text, A::Crypto};
    // Costs out of bounds count as Crypto, whereas a file that cannot be parsed, or has an unknown
    // version or algorithm, counts as InvalidInput.
    case K::InvalidParams: return {"InvalidParams", Payload::Text, A::Crypto};
    case K::Io: return {"Io", Payload::Text, A::Internal};
    case K::SaltCorrupted: return {"SaltCorrupted", Payload::GotExpected, A::InvalidInput};
    case K::ParamsJsonInvalid: return {"ParamsJsonInvalid", Payload::Text, A::InvalidInput};
    case K::UnsupportedFormatVersion: return {"UnsupportedFormatVersion", Payload::Number, A::InvalidInput};
    case K::UnknownArgon2Version: return {"UnknownArgon2Version", Payload::Number, A::InvalidInput};
    case K::UnknownAlgorithm: return {"UnknownAlgorithm", Payload::Text, A::InvalidInput};
    case K::Rng: return {"Rng", Payload::Text, A::Crypto};
    case K::SessionRequired: return {"SessionRequired", Payload::None, A::PermissionDenied};
    // Wrong credentials are InvalidInput; PermissionDenied is kept for a missing session.
    case K::InvalidCredentials: return {"InvalidCredentials", Payload::None, A::InvalidInput};
    case K::EmailAlreadyExists: return {"EmailAlreadyExists", Payload::None, A::InvalidInput};
    case K::UserNotFound: return {"UserNotFound", Payload::None, A::NotFound};
    case K::AlreadyInitialized: return {"AlreadyInitialized", Payload::None, A::InvalidInput};
    case K::InvalidInput: return {"InvalidInput", Payload::Text, A::InvalidInput};
    case K::Database: return {"Database", Payload::Text, A::Db};
    case K::Internal: return {"Internal", Payload::Text, A::Internal};
    case K::EnvelopeAuthFailed: return {"EnvelopeAuthFailed", Payload::None, A::Crypto};
    case K::EnvelopeCrypto: return {"EnvelopeCrypto", Payload::Text, A::Crypto};
    case K::InvalidRecoveryPhrase: return {"InvalidRecoveryPhrase", Payload::None, A::InvalidInput};
    case K::EnvelopesFileInvalid: return {"EnvelopesFileInvalid", Payload::Text, A::InvalidInput};
    }
    std::unreachable();
}

} // namespace

// The pointer refers to a literal, so it stays valid after the temporary row is gone.
char const* kind_name(AuthError::Kind kind) { return row(kind).kind; }

std::string auth_error_display(AuthError const& e) {
    using K = AuthError::Kind;
    switch (e.kind) {
    case K::Derivation: return "Argon2 derivation failed: " + e.text;
    case K::InvalidParams: return "Invalid Argon2 parameters: " + e.text;
    case K::Io: return "I/O error: " + e.text;
    // With number 12 and expected 16 this reads "Salt corrompu : taille 12 bytes, attendu 16".
    case K::SaltCorrupted: return fmt::format("Salt corrompu : taille {} bytes, attendu {}", e.number, e.expected);
    case K::ParamsJsonInvalid: return "Params JSON malformé: " + e.text;
    // The accepted values 1, 19 and 'Argon2id' in these texts repeat those tested by
    // check_argon2_params, so they have to change together.
    case K::UnsupportedFormatVersion:
        return fmt::format("Version de format de fichier params non supportée: {} (attendu 1)", e.number);
    case K::UnknownArgon2Version: return fmt::format("Version Argon2 inconnue: {} (supportées: 19)", e.number);
    case K::UnknownAlgorithm: return "Algorithme inconnu: " + e.text + " (attendu 'Argon2id')";
    case K::Rng: return "RNG error: " + e.text;
    case K::SessionRequired: return std::string(SESSION_REQUIRED_TEXT);
    case K::InvalidCredentials: return "Identifiants invalides";
    case K::EmailAlreadyExists: return "Email d\u00e9j\u00e0 utilis\u00e9";
    case K::UserNotFound: return "Utilisateur introuvable";
    case K::AlreadyInitialized: return "Application d\u00e9j\u00e0 initialis\u00e9e \u2014 utilisez login";
    case K::InvalidInput: return "Entr\u00e9e invalide : " + e.text;
    case K::Database: return "Erreur DB : " + e.text;
    case K::Internal: return "Erreur interne : " + e.text;
    case K::EnvelopeAuthFailed: return "Enveloppe : authentification \u00e9chou\u00e9e";
    case K::EnvelopeCrypto: return "Enveloppe : erreur crypto : " + e.text;
    case K::InvalidRecoveryPhrase: return "Phrase de recovery invalide";
    case K::EnvelopesFileInvalid: return "Fichier d'enveloppes invalide : " + e.text;
    }
    std::unreachable();
}

// The ordered JSON type keeps insertion order, so "kind" comes first.
nlohmann::ordered_json serialize_auth_error(AuthError const& e) {
    auto r = row(e.kind);
    nlohmann::ordered_json out;
    out["kind"] = r.kind;
    switch (r.payload) {
    // Leaves "message" out altogether; it is not sent as null or as an empty text.
    case Payload::None: break;
    case Payload::Text: out["message"] = e.text; break;
    // Sent as a JSON number: format version 2 gives
    // {"kind":"UnsupportedFormatVersion","message":2}.
    case Payload::Number: out["message"] = e.number; break;
    // Sizes 12 and 16 give "message":{"got":12,"expected":16}.
    case Payload::GotExpected: {
        nlohmann::ordered_json message;
        message["got"] = e.number;
        message["expected"] = e.expected;
        out["message"] = std::move(message);
        break;
    }
    }
    return out;
}

nlohmann::ordered_json AuthError::to_json() const { return serialize_auth_error(*this); }

// The payload survives only as part of the display text, so a caller holding the AppError can no
// longer read its numbers separately.
AppError app_error_from_auth_error(AuthError const& e) { return AppError{row(e.kind).app_kind, auth_error_display(e)}; }

} // namespace varelix
