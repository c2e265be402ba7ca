// FIDescribeEntry: an entry's tests in words, read from its byte code.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "fi/fi.h"
#include "signature/table.h"

namespace {

// Asks FIDescribeEntry about the table's entries and holds the words it writes against the test
// bits it reports. Describe makes one call and returns both halves, which the first two tests
// compare entry by entry. The last test calls the function directly, for its return value and for
// entry numbers and buffers at the limits. The tests share no state, so their order does not
// matter.
constexpr uint16_t kWordsSize = 512;

struct Described {
    std::string words;
    uint32_t tests = 0;
};

// The text passes through a fixed buffer, so a description over 511 characters would arrive cut
// and the phrase searches below could miss its tail.
Described Describe(uint16_t entry) {
    Described d;
    char words[kWordsSize];
    FIDescribeEntry(entry, &d.tests, words, sizeof words);
    d.words = words;
    return d;
}

TEST(DescribeEntry, EveryEntrySaysWhatItTests) {
    std::set<std::string> seen;
    for (uint16_t entry = 1; entry <= FISignatureEntryCount; ++entry) {
        Described d = Describe(entry);
        // An entry that only hands over to a checker has nothing of its own to say.
        bool checkerOnly = d.tests == FI_ENTRY_TESTS_CHECKER;
        EXPECT_NE(d.tests, 0u) << entry;
        EXPECT_EQ(d.words.empty(), checkerOnly) << entry << ": " << d.words;
        EXPECT_FALSE(d.words.starts_with(", ") || d.words.ends_with(" ")) << entry << ": " << d.words;
        // Gathered in a set, so the expected wordings are found whichever entry yields them and do
        // not depend on the table's order.
        seen.insert(d.words);
    }
    // Words that the table's own lines spell out, one per kind of test.
    const char *const kExpected[] = {
        "bytes 'GIF8' '7'|'9' at offset 0",                                        // literals, EITHER
        "file-name extension .TGA",                                                // EXT alone
        "storage class ID {00020900-0000-0000-C000-000000000046}",                 // CLSID
        "bytes '1' BE 00 00 00 AB 00 at offset 0, 00 at offset 96, 03..07 at offset 116",   // SEEK, RANGE
        "bytes FF 'WPC' 8 any bytes not 00 at offset 0",                            // SKIP, NOT
    };
    for (const char *words : kExpected) EXPECT_TRUE(seen.count(words)) << words;
}

TEST(DescribeEntry, TestsBitsFollowTheInstructions) {
    for (uint16_t entry = 1; entry <= FISignatureEntryCount; ++entry) {
        Described d = Describe(entry);
        EXPECT_EQ((d.tests & FI_ENTRY_TESTS_EXTENSION) != 0, d.words.find("file-name extension .") != std::string::npos)
            << entry;
        EXPECT_EQ((d.tests & FI_ENTRY_TESTS_CLASSID) != 0, d.words.find("storage class ID") != std::string::npos)
            << entry;
        // A byte test can be placed from the start, the end or the current position, so one of
        // three phrases is enough.
        EXPECT_EQ((d.tests & FI_ENTRY_TESTS_BYTES) != 0, d.words.find(" at offset ") != std::string::npos ||
                                                              d.words.find(" the end") != std::string::npos ||
                                                              d.words.find("current position") != std::string::npos)
            << entry << ": " << d.words;
    }
}

TEST(DescribeEntry, NoSuchEntryAndShortBuffers) {
    // Both outputs start with junk, to show that a refused entry number still clears them.
    uint32_t tests = 99;
    char words[8] = "x";
    EXPECT_EQ(FIDescribeEntry(0, &tests, words, sizeof words), 0);
    EXPECT_EQ(tests, 0u);
    EXPECT_STREQ(words, "");
    // Entry numbers start at 1, so the count itself is valid and count + 1 is the first number
    // refused.
    EXPECT_EQ(FIDescribeEntry(uint16_t(FISignatureEntryCount + 1), &tests, words, sizeof words), 0);
    EXPECT_EQ(FIDescribeEntry(1, nullptr, nullptr, 0), 0);
    // Cut to fit, NUL-terminated.
    int32_t n = FIDescribeEntry(1, nullptr, words, sizeof words);
    // The result counts the characters written without the NUL: 7 for this 8-byte buffer.
    EXPECT_EQ(n, int32_t(sizeof words - 1));
    EXPECT_EQ(std::strlen(words), sizeof words - 1);
}

}  // namespace
