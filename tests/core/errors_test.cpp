// Wire and display forms of the shared error enums and their conversion.
#include "core/app_error.h"

#include <gtest/gtest.h>

using namespace varelix;

TEST(AppErrorWire, KindThenMessageAndDisplayNeverOnTheWire) {
    // The last row has an empty message: the wire form still carries the member, and the display
    // form keeps its colon and trailing space.
    struct Case {
        AppError error;
        char const* wire;
        char const* display;
    } const cases[] = {
        {AppError::db("t"), R"({"kind":"Db","message":"t"})", "Database error: t"},
        {AppError::crypto("t"), R"({"kind":"Crypto","message":"t"})", "Crypto error: t"},
        {AppError::not_found("t"), R"({"kind":"NotFound","message":"t"})", "Not found: t"},
        {AppError::permission_denied("t"), R"({"kind":"PermissionDenied","message":"t"})", "Permission denied: t"},
        {AppError::invalid_input("t"), R"({"kind":"InvalidInput","message":"t"})", "Invalid input: t"},
        {AppError::internal(""), R"({"kind":"Internal","message":""})", "Internal error: "},
    };
    for (auto const& c : cases) {
        // Comparing the dumped text rather than JSON values also fixes the member order, kind
        // before message.
        EXPECT_EQ(c.error.to_json().dump(), c.wire);
        EXPECT_EQ(c.error.display(), c.display);
    }
}

TEST(CommandErrorWire, SessionRequiredHasNoMessageMember) {
    EXPECT_EQ(CommandError::session_required().to_json().dump(), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(CommandError::database("x").to_json().dump(), R"({"kind":"DatabaseError","message":"x"})");
}

TEST(CommandErrorConversion, FollowsTheTable) {
    // Two rows do more than carry the message across: a crypto error becomes an internal one with
    // a prefix, "t" giving "crypto: t", and the permission error with the login text becomes
    // SessionRequired, which drops the text. That row matches the exact message db_get_user gives
    // without a tenant context, so the two must change together.
    struct Case {
        AppError from;
        CommandError want;
    } const cases[] = {
        {AppError::db("t"), CommandError::database("t")},
        {AppError::crypto("t"), CommandError::internal("crypto: t")},
        {AppError::not_found("t"), CommandError::not_found("t")},
        {AppError::permission_denied("no active tenant context (login required)"), CommandError::session_required()},
        {AppError::invalid_input("t"), CommandError::invalid_input("t")},
        {AppError::internal("t"), CommandError::internal("t")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(CommandError(c.from), c.want) << c.from.display();
}
