// White space, case and normal form handling, and BIP-39 recovery phrases.
#include "auth/recovery_phrase.h"
#include "core/unicode_text.h"

#include <gtest/gtest.h>

#include <set>

using namespace varelix;

namespace {
// BIP-39 reference vector: 32 bytes of 0x00 give "abandon" × 23 then "art".
std::string const zero_phrase = [] {
    // Each of the 23 rounds adds the word and one space, so "art" needs no separator of its own.
    // Later tests cut this text by position: its first 7 characters are "abandon" and a space
    // follows.
    std::string out;
    for (int i = 0; i < 23; ++i)
        out += "abandon ";
    return out + "art";
}();
} // namespace

TEST(UnicodeText, TrimUsesUnicodeWhiteSpaceAndLowerCaseIsFull) {
    EXPECT_EQ(trim_white_space("\u00a0\u3000 Alice\t\u2028"), "Alice");
    EXPECT_EQ(trim_white_space("\u200bAlice"), "\u200bAlice"); // zero width space is not White_Space
    EXPECT_EQ(normalise_email("  Alice@Example.COM "), "alice@example.com");
    EXPECT_EQ(lower_case_full("\u0130"), "i\u0307"); // one code point becomes two
    EXPECT_EQ(lower_case_full("Rapport 2024-Q1_[FINAL].PDF"), "rapport 2024-q1_[final].pdf");
    EXPECT_EQ(lower_case_full("ÉCOLE Été.PDF"), "école été.pdf");
    EXPECT_EQ(utf8_lossy("caf\xc3\xa9"), "café");
    // The length 5 is passed because the text holds a NUL, where a plain literal would end. The
    // literal is split after \xff, since the hex escape would take the following b as another
    // digit. The stray byte and the NUL are both expected as U+FFFD.
    EXPECT_EQ(utf8_lossy(std::string_view("a\xff" "b\0c", 5)), "a\ufffd" "b\ufffd" "c");
    EXPECT_EQ(nfkd("\uff41\uff42"), "ab");           // full-width letters
    EXPECT_EQ(split_white_space("\ta  b\n\u3000c "), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RecoveryPhraseWordList, SortedListOf2048) {
    auto words = bip39_english_words();
    ASSERT_EQ(words.size(), 2048u);
    EXPECT_EQ(words.front(), "abandon");
    EXPECT_EQ(words.back(), "zoo");
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(bip39_word_index("zoo"), 2047);
    // "aban" begins a list word but is not one itself: the lookup wants the whole word.
    EXPECT_FALSE(bip39_word_index("aban"));
}

TEST(RecoveryPhraseEncoding, ReferenceVectors) {
    std::vector<uint8_t> zeros(32, 0);
    EXPECT_EQ(mnemonic_from_entropy(zeros).view(), zero_phrase);
    // 16 bytes are 128 bits and take 4 checksum bits, and 132 bits make 12 words of 11 bits. The
    // first eleven are all ones, index 2047 or "zoo"; the twelfth mixes the last 7 ones with the
    // checksum.
    std::vector<uint8_t> ones(16, 0xff);
    EXPECT_EQ(mnemonic_from_entropy(ones).view(), "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong");
    std::vector<uint8_t> sevens(16, 0x7f);
    EXPECT_EQ(mnemonic_from_entropy(sevens).view(),
              "legal winner thank year wave sausage worth useful legal winner thank yellow");
}

TEST(RecoveryPhraseGeneration, TwentyFourListWordsThatParseBack) {
    auto phrase = generate_recovery_phrase();
    ASSERT_TRUE(phrase);
    auto words = split_white_space(phrase->view());
    EXPECT_EQ(words.size(), 24u);
    for (auto const& word : words)
        EXPECT_TRUE(bip39_word_index(word)) << word;
    auto parsed = parse_recovery_phrase(phrase->view());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->view(), phrase->view());
    EXPECT_NE(generate_recovery_phrase()->view(), phrase->view());
}

TEST(RecoveryPhraseParsing, TypingVariantsMapToTheCanonicalText) {
    std::string shouted;
    for (char c : zero_phrase)
        shouted += c == ' ' ? '\t' : static_cast<char>(std::toupper(c));
    // substr(7) starts at the space after the first word, so the seven full-width letters take
    // that word's place.
    std::string fullwidth_first = "\uff41\uff42\uff41\uff4e\uff44\uff4f\uff4e" + zero_phrase.substr(7); // "abandon"
    for (auto const& typed : {shouted, "\n  " + zero_phrase + " \r\n", fullwidth_first}) {
        auto parsed = parse_recovery_phrase(typed);
        ASSERT_TRUE(parsed) << typed;
        EXPECT_EQ(parsed->view(), zero_phrase);
    }
}

TEST(RecoveryPhraseParsing, RefusalsCarryNoDetail) {
    std::string twenty_three = zero_phrase.substr(zero_phrase.find(' ') + 1);
    // Still 24 listed words, so the count and the lookup pass and the checksum alone can refuse
    // it.
    std::string wrong_checksum = zero_phrase.substr(0, zero_phrase.rfind(' ')) + " abandon";
    std::string unknown_word = "abandonx" + zero_phrase.substr(7);
    std::string abbreviated = "aban" + zero_phrase.substr(7);
    for (auto const& typed : {twenty_three, zero_phrase + " abandon", wrong_checksum, unknown_word, abbreviated,
                              std::string(), std::string(" \t ")}) {
        auto parsed = parse_recovery_phrase(typed);
        ASSERT_FALSE(parsed) << typed;
        // A wrong count, an unknown word, a bad checksum and blank input give one and the same
        // error, so the caller cannot tell which rule failed.
        EXPECT_EQ(parsed.error(), AuthError::invalid_recovery_phrase());
    }
}
