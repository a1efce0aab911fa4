// The pure rules of mail: mailbox parsing, header and body encodings, the HTML rendering,
// IMAP dates and sequence sets, each at its edges.
#include "postiva/html_text.h"
#include "postiva/mail_reading.h"
#include "postiva/smtp_message.h"

#include <gtest/gtest.h>

#include <ranges>

using namespace varelix::postiva;

// A successful parse is compared by name and address, a refusal by its reason. The third column
// holds whichever applies, so an input that parses when it should be refused fails on the address
// comparison.
TEST(PostivaRules, MailboxesParseInTheirThreeFormsAndRefuseTheRest) {
    struct Case {
        std::string text;
        std::string name;
        std::string address_or_reason;
    };
    // Surrounding blanks are dropped and the case of the address is kept. A list of two addresses,
    // text after the closing bracket and a line break are each refused as a whole; nothing is cut
    // down to a valid first part.
    for (auto const& c : std::vector<Case>{
             {" bob@example.test ", "", "bob@example.test"},
             {"<Bob@Example.test>", "", "Bob@Example.test"},
             {"Bob Martin <bob@example.test>", "Bob Martin", "bob@example.test"},
             {"\"Martin, Bob\" <bob@example.test>", "Martin, Bob", "bob@example.test"},
             {"bob@xn--bcher-kva.example", "", "bob@xn--bcher-kva.example"},
             {"bob@bücher.example", "", "bob@bücher.example"},
             {"bob@[192.0.2.1]", "", "bob@[192.0.2.1]"},
             {"a@b.test, c@d.test", "", "Invalid input"},
             {"Bob <bob@example.test> trailing", "", "Invalid input"},
             {"", "", "Invalid input"},
             {"bob", "", "Invalid input"},
             {".bob@example.test", "", "Invalid email user"},
             {"bob@-example.test", "", "Invalid email domain"},
             {"bob@exa mple.test", "", "Invalid input"},
             {"bob@example.test\r\nX: y", "", "Invalid input"},
         }) {
        auto parsed = parse_mailbox(c.text);
        if (parsed) {
            EXPECT_EQ(parsed->name, c.name) << c.text;
            EXPECT_EQ(parsed->address, c.address_or_reason) << c.text;
        } else {
            EXPECT_EQ(parsed.error(), c.address_or_reason) << c.text;
        }
    }
}

TEST(PostivaRules, DisplayNamesTakeTheSimplestSafeForm) {
    struct Case {
        std::string name;
        std::string field;
    };
    // A name made of letters, digits and marks such as the underscore, dot and hyphen stays bare,
    // and one with spaces or quotes is quoted. Others become an encoded word, even in plain ASCII:
    // the apostrophe in O'Hara is enough. The payload UmVuw6k= is the base64 of René in UTF-8.
    for (auto const& c : std::vector<Case>{
             {"", "To: bob@example.test\r\n"},
             {"Bob_M.-2", "To: Bob_M.-2 <bob@example.test>\r\n"},
             {"Bob Martin", "To: \"Bob Martin\" <bob@example.test>\r\n"},
             {"Bob \"the\" Martin", "To: \"Bob \\\"the\\\" Martin\" <bob@example.test>\r\n"},
             {"René", "To: =?utf-8?b?UmVuw6k=?= <bob@example.test>\r\n"},
             {"O'Hara", "To: =?utf-8?b?TydIYXJh?= <bob@example.test>\r\n"},
         })
        EXPECT_EQ(mailbox_field("To", {c.name, "bob@example.test"}), c.field) << c.name;
}

// Regression: the sender's quotes were read as RFC 5322 quoting and dropped.
TEST(PostivaRules, TheSendersNameKeepsItsQuotesAndBackslashes) {
    struct Case {
        std::string name;
        std::string from_field;
    };
    // The name is taken literally after trimming: quotes typed around Alice are part of it, so
    // they appear escaped inside the quotes that the header adds. A blank name leaves the bare
    // address without angle brackets.
    for (auto const& c : std::vector<Case>{
             {"Jean \"JD\" Dupont", "From: \"Jean \\\"JD\\\" Dupont\" <alice@example.org>\r\n"},
             {"  \"Alice\"  ", "From: \"\\\"Alice\\\"\" <alice@example.org>\r\n"},
             {"A\\B C", "From: \"A\\\\B C\" <alice@example.org>\r\n"},
             {"Alice Martin", "From: \"Alice Martin\" <alice@example.org>\r\n"},
             {"   ", "From: alice@example.org\r\n"},
         }) {
        auto message = build_message(c.name, "alice@example.org", "bob@example.test", "x", "y");
        ASSERT_TRUE(message) << c.name << ": " << message.error();
        // Matching at the start also fixes From as the first field of the message.
        EXPECT_TRUE(message->data.starts_with(c.from_field)) << c.name << "\n" << message->data;
    }
}

TEST(PostivaRules, SubjectsKeepPlainWordsReadableFoldLongLinesAndEncodeTheRest) {
    // The space after the colon stays even when there is no text.
    EXPECT_EQ(unstructured_field("Subject", ""), "Subject: \r\n");
    EXPECT_EQ(unstructured_field("Subject", "Plain words"), "Subject: Plain words\r\n");
    // The two neighbouring accented words share one encoded word, space included, because readers
    // drop blanks between adjacent encoded words. The plain word est separates the second one.
    EXPECT_EQ(unstructured_field("Subject", "Le café crème est prêt"),
              "Subject: Le =?utf-8?b?Y2Fmw6kgY3LDqG1l?= est =?utf-8?b?cHLDqnQ=?=\r\n");
    // The field name and the 60 letters take 69 characters; the next word would bring the line to
    // 90. The break goes before the space, which then opens the continuation line.
    auto const folded = unstructured_field("Subject", std::string(60, 'a') + " " + std::string(20, 'b'));
    EXPECT_EQ(folded, "Subject: " + std::string(60, 'a') + "\r\n " + std::string(20, 'b') + "\r\n");
    // The last word is 62 bytes long, or 84 characters in base64, so a single encoded word could
    // not fit in the limit of 76 and it has to be split.
    auto const long_run = unstructured_field("Subject", std::string(40, 'x') + " " + std::string(60, 'e') + "é");
    for (auto const& line : long_run | std::views::split(std::string_view("\r\n")))
        EXPECT_LE(std::string_view(line).size(), 76u) << long_run;
}

TEST(PostivaRules, BodyEncodingFollowsLineLengthsAndTheShareOfSpecialBytes) {
    struct Case {
        std::string body;
        std::string encoding;
    };
    // 75 characters pass before a line break, but are too many on a last line without one. Above
    // the limit, or with a few special bytes, the body is quoted-printable: the French text has 4
    // such bytes in 30. The Russian one has 28 in 30 and goes to base64.
    for (auto const& c : std::vector<Case>{
             {std::string(75, 'a') + "\n" + std::string(74, 'b'), "7bit"},
             {std::string(76, 'a'), "quoted-printable"},
             {"x\n" + std::string(75, 'b'), "quoted-printable"},
             {"Un peu de français accentué.", "quoted-printable"},
             {"Всё на кириллице", "base64"},
             {"", "7bit"},
         })
        EXPECT_EQ(encode_body(c.body).encoding, c.encoding) << c.body;
    EXPECT_EQ(encode_body("a\nb\r\nc\rd").text, "a\r\nb\r\nc\r\nd"); // CRLF only, a lone CR included
    // The accented letter is two bytes in UTF-8, C3 and A9, and the equals sign must itself be
    // escaped. The space before the line end becomes =20, since transports may strip trailing
    // blanks; the other spaces stay.
    EXPECT_EQ(encode_body("Prix é = 10 euros \n").text, "Prix =C3=A9 =3D 10 euros=20\r\n");
    // One line of 202 bytes has to be broken softly; the limit of 76 includes the equals sign that
    // ends a broken line.
    auto const wrapped = encode_body(std::string(200, 'e') + "é").text;
    for (auto const& line : wrapped | std::views::split(std::string_view("\r\n")))
        EXPECT_LE(std::string_view(line).size(), 76u);
}

TEST(PostivaRules, DataIsDotStuffedAndEndsWithoutAnExtraBlankLine) {
    // A line that starts with a dot gets a second one, so that it cannot be taken for the end of
    // the data. The dot after c is not at the start and stays single.
    EXPECT_EQ(smtp_data(".a\r\n..b\r\nc.\r\n"), "..a\r\n...b\r\nc.\r\n.\r\n");
    // The missing line end is added before the final dot; in the case above it was present and is
    // not doubled.
    EXPECT_EQ(smtp_data("H: v\r\n\r\nlast"), "H: v\r\n\r\nlast\r\n.\r\n");
    EXPECT_EQ(rfc5322_date(1765899900), "Tue, 16 Dec 2025 15:45:00 +0000");
}

TEST(PostivaRules, HtmlRendersAsWordsWithBreaksAndDecodedReferences) {
    struct Case {
        std::string html;
        std::string text;
    };
    // The tag with an attribute, br class=x, gives no break here, unlike the bare forms. The first
    // comment runs to its first closing mark and hides the br inside it. References that are
    // unknown or name character 0 stay as written, and the text of a script is kept while that of
    // the head is dropped.
    for (auto const& c : std::vector<Case>{
             {"<p>Hello   <b>world</b></p>next", "Hello world\nnext"},
             {"a<br>b<BR/>c<br class=x>d", "a\nb\ncd"},
             {"<head><title>T</title></head>body", "body"},
             {"x<!-- <br> -- still -->y<!--- z --->w", "xy"},
             {"&lt;tag&gt; &amp; &#233;&#xE9; &unknown; &#0;", "<tag> & éé &unknown; &#0;"},
             {"<script>var a = 1;</script>", "var a = 1;"},
         })
        EXPECT_EQ(html_to_text(c.html), c.text) << c.html;
}

TEST(PostivaRules, InternalDatesAndSequenceSets) {
    // The offset is subtracted: 02:44:25 at -0700 is 09:44:25 UTC. The result is in milliseconds.
    EXPECT_EQ(internal_date_ms("17-Jul-1996 02:44:25 -0700"), 837596665000);
    // A day of one digit is padded with a space, as IMAP writes it.
    EXPECT_EQ(internal_date_ms(" 5-Mar-2024 09:00:00 +0100"), 1709625600000);
    // A date that cannot be read gives 0 instead of an error, and so does an offset of 24 hours.
    for (auto const* bad : {"", "17-Foo-1996 02:44:25 -0700", "17-Jul-1996 02:44:25 +2400", "garbage"})
        EXPECT_EQ(internal_date_ms(bad), 0) << bad;
    // The set has as many numbers as the limit: 100 - 30 + 1 = 71. It starts at 1 when the mailbox
    // is smaller than the limit, and a limit of 0 counts as 1.
    EXPECT_EQ(newest_sequence_set(100, 30), "71:100");
    EXPECT_EQ(newest_sequence_set(5, 30), "1:5");
    EXPECT_EQ(newest_sequence_set(100, 0), "100:100");
    EXPECT_EQ(newest_sequence_set(100, 1), "100:100");
}
