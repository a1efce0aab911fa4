// PDF text through the command, on PDFs the tests write (one encrypted with qpdf).
#include "foldane/foldane_factory.h"
#include "foldane/pdf_extract.h"
#include "pdf_fixture.h"
#include "support/non_regular_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Gives the whole reply as text, success or failure alike, so one comparison covers the kind, the
// message and the order of the keys.
std::string pdf_reply(SessionFixture& s, std::string const& path) {
    return s.call("cmd_foldane_extract_pdf_text", {{"canonicalPath", path}}).value.dump();
}

} // namespace

TEST(FoldanePdfText, TextOfReadablePdfsAndEmptyForTheRest) {
    SessionFixture s;
    FolderTree tree;
    auto plain = tree.file("plain.pdf", pdf_with_lines({"Hello world", "second line"}));
    tree.file("blank.pdf", pdf_with_lines({"   "}));
    tree.file("notes.txt", "not a pdf at all");
    // Cutting the file in half loses the cross-reference table and the trailer, which stand at its
    // end.
    auto truncated = pdf_with_lines({"Hello world"});
    tree.file("truncated.pdf", truncated.substr(0, truncated.size() / 2));
    std::filesystem::create_symlink(plain, tree.path("link.pdf"));
    // A user password is set, so the copy cannot be opened without one; an owner password alone
    // would leave it readable. The quotes keep the shell from splitting the paths.
    std::string encrypt = "qpdf --encrypt secret owner 256 -- '" + plain + "' '" + tree.path("locked.pdf") + "'";
    ASSERT_EQ(std::system(encrypt.c_str()), 0) << "qpdf is needed (scripts/debian-packages.txt)";

    auto text = s.ok("cmd_foldane_extract_pdf_text", {{"canonicalPath", plain}}).get<std::string>();
    // Only the two ends are compared, which leaves open how the extractor separates the lines.
    EXPECT_TRUE(text.starts_with("Hello world")) << text;
    EXPECT_TRUE(text.ends_with("second line")) << text;
    EXPECT_EQ(s.ok("cmd_foldane_extract_pdf_text", {{"canonicalPath", tree.path("link.pdf")}}), text);
    // A file that gives no text, whatever the reason, is answered with an empty text and not with
    // an error.
    for (auto name : {"blank.pdf", "notes.txt", "truncated.pdf", "locked.pdf"})
        EXPECT_EQ(s.ok("cmd_foldane_extract_pdf_text", {{"canonicalPath", tree.path(name)}}), "") << name;
}

TEST(FoldanePdfText, Refusals) {
    SessionFixture s;
    FolderTree tree;
    auto big = tree.file("big.pdf", "");
    // Resizing an empty file sets its length without writing 50 MiB of data. The expected message
    // spells the numbers out, so a change of the constant has to be made there too.
    std::filesystem::resize_file(big, foldane::MAX_PDF_FILE_BYTES + 1);
    auto limit = tree.file("limit.pdf", "");
    std::filesystem::resize_file(limit, foldane::MAX_PDF_FILE_BYTES);

    EXPECT_EQ(pdf_reply(s, ""), R"({"kind":"InvalidInput","message":"empty path"})");
    EXPECT_EQ(pdf_reply(s, big),
              R"x({"kind":"InvalidInput","message":"PDF too large: 52428801 bytes (max 52428800)"})x");
    // A file of exactly the limit passes the size check and reaches the extraction, which finds no
    // PDF in its zero bytes.
    EXPECT_EQ(pdf_reply(s, limit), R"("")");
    EXPECT_TRUE(
        pdf_reply(s, tree.path("missing.pdf")).starts_with(R"({"kind":"Internal","message":"metadata failed: )"));
    s.logout();
    // The session is checked before the path here, so the empty path that gave InvalidInput above
    // now gives SessionRequired. The folder scan does it the other way round.
    EXPECT_EQ(pdf_reply(s, ""), R"({"kind":"SessionRequired"})");
}

// An extraction still running at the limit is stopped and answered as a failure.
TEST(FoldanePdfText, TimeLimitStopsTheExtraction) {
    FolderTree tree;
    auto plain = tree.file("plain.pdf", pdf_with_lines({"Hello"}));
    // A limit of zero has passed as soon as the work starts, so the result does not depend on the
    // speed of the machine. The second call shows that the same file is readable and that a
    // stopped extraction does not block the next one.
    auto stopped = foldane::extract_pdf_text(plain, std::chrono::milliseconds(0));
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message(), "PDF text extraction stopped after 0 ms");
    EXPECT_EQ(foldane::extract_pdf_text(plain, std::chrono::seconds(20)).value(), "Hello");
}

TEST(FoldanePdfText, CutFallsOnACharacterBoundary) {
    // The limit counts bytes, and the kept text may be shorter but not longer. The euro sign takes
    // three bytes, so a limit of 2 keeps nothing.
    struct Case {
        std::string text;
        size_t limit;
        std::string kept;
    } cases[] = {
        {"abc", 3, "abc"}, {"abcd", 3, "abc"}, {"abé", 3, "ab"}, // é is two bytes and straddles the limit
        {"abé", 4, "abé"}, {"€", 2, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(foldane::cut_on_character(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

// A device would be read for ever and a FIFO would hold a worker until someone writes to it.
TEST(FoldanePdfText, OnlyOrdinaryFilesAreReadAndNoWorkerIsHeld) {
    SessionFixture s;
    NonRegularFiles odd(".pdf");
    call_over_non_regular_paths(odd, [&](NonRegularPath const& c) {
        EXPECT_EQ(s.error("cmd_foldane_extract_pdf_text", {{"canonicalPath", c.path.string()}}),
                  nlohmann::ordered_json({{"kind", "InvalidInput"}, {"message", "canonicalPath is not a regular file: " + c.path.string()}}))
            << c.what;
    });
    // A command that has nothing to do with PDFs must still be answered after the refusals; it
    // could wait for ever if they had used up the workers.
    EXPECT_TRUE(s.ok("cmd_kalora_list_colors").is_array());
}
