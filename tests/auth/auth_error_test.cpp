// Wire form, display texts and AppError mapping of the account errors.
#include "auth/auth_error.h"

#include <gtest/gtest.h>

using namespace varelix;

// The dumped text is compared, so key order and value types count too: versions stay numbers and
// the salt sizes form an object. A kind without payload has no "message" key at all, whereas
// internal("") keeps the key with an empty string.
TEST(AuthErrorWire, PayloadIsTheMessageNotTheDisplayText) {
    struct Case {
        AuthError error;
        char const* wire;
    } const cases[] = {
        {AuthError::session_required(), R"({"kind":"SessionRequired"})"},
        {AuthError::invalid_credentials(), R"({"kind":"InvalidCredentials"})"},
        {AuthError::database("P"), R"({"kind":"Database","message":"P"})"},
        {AuthError::unsupported_format_version(3), R"({"kind":"UnsupportedFormatVersion","message":3})"},
        {AuthError::unknown_argon2_version(16), R"({"kind":"UnknownArgon2Version","message":16})"},
        {AuthError::salt_corrupted(16, 32), R"({"kind":"SaltCorrupted","message":{"got":16,"expected":32}})"},
        {AuthError::internal(""), R"({"kind":"Internal","message":""})"},
        {AuthError::envelopes_file_invalid("x"), R"({"kind":"EnvelopesFileInvalid","message":"x"})"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(serialize_auth_error(c.error).dump(), c.wire);
}

TEST(AuthErrorDisplay, ExactTextsIncludingEmDashes) {
    EXPECT_EQ(auth_error_display(AuthError::session_required()), "Session requise — utilisateur non authentifié");
    // The size is in UTF-8 bytes: 45 characters, plus two more for the em dash and one more for
    // the final é, make 48. A plain hyphen or another encoding would change it.
    EXPECT_EQ(auth_error_display(AuthError::session_required()).size(), 48u);
    EXPECT_EQ(auth_error_display(AuthError::already_initialized()), "Application déjà initialisée — utilisez login");
    EXPECT_EQ(auth_error_display(AuthError::salt_corrupted(16, 32)), "Salt corrompu : taille 16 bytes, attendu 32");
    EXPECT_EQ(auth_error_display(AuthError::unsupported_format_version(3)),
              "Version de format de fichier params non supportée: 3 (attendu 1)");
    EXPECT_EQ(auth_error_display(AuthError::unknown_algorithm("argon2i")),
              "Algorithme inconnu: argon2i (attendu 'Argon2id')");
    EXPECT_EQ(auth_error_display(AuthError::envelopes_file_invalid("t")), "Fichier d'enveloppes invalide : t");
}

// Several account kinds share one AppError variant, so the text has to carry the detail. It is the
// display text and not the wire payload: database("P") becomes "Erreur DB : P" here but sends just
// "P" on the wire.
TEST(AuthErrorToAppError, VariantAndDisplayText) {
    struct Case {
        AuthError error;
        AppError want;
    } const cases[] = {
        {AuthError::user_not_found(), AppError::not_found("Utilisateur introuvable")},
        {AuthError::database("P"), AppError::db("Erreur DB : P")},
        {AuthError::io("disk"), AppError::internal("I/O error: disk")},
        {AuthError::envelope_auth_failed(), AppError::crypto("Enveloppe : authentification échouée")},
        {AuthError::email_already_exists(), AppError::invalid_input("Email déjà utilisé")},
        {AuthError::session_required(),
         AppError::permission_denied("Session requise — utilisateur non authentifié")},
    };
    // The kind's name is printed on failure, since the loop reports the same source line for each
    // case.
    for (auto const& c : cases)
        EXPECT_EQ(app_error_from_auth_error(c.error), c.want) << kind_name(c.error.kind);
}
