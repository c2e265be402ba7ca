// The walk's sort of a folder's names against std::string_view's order, on
// the sets that take each of its ways: eight-byte words that tie, names
// that end inside a word or begin longer ones, bytes past 0x7f, groups
// sorted by insertion, and the whole comparisons it falls back on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cli/name_order.h"

namespace {

using Names = std::vector<std::string>;

std::string_view NameOf(const std::string &s) { return s; }

Names Sorted(Names names) {
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return std::string_view(a) < std::string_view(b);
    });
    return names;
}

// count names of random bytes (none NUL) from alphabet, each after prefix.
Names Random(std::mt19937 &rng, size_t count, const std::string &prefix, const std::string &alphabet,
             size_t maxTail) {
    Names names;
    for (size_t i = 0; i < count; ++i) {
        std::string name = prefix;
        size_t tail = rng() % (maxTail + 1);
        for (size_t k = 0; k < tail; ++k) name += alphabet[rng() % alphabet.size()];
        names.push_back(name);
    }
    return names;
}

Names Shuffled(Names names, std::mt19937 &rng) {
    std::shuffle(names.begin(), names.end(), rng);
    return names;
}

TEST(NameOrder, PutsNamesInByteOrder) {
    std::mt19937 rng(7);
    const std::string highBytes = "\x01\x7f\x80\xc3\xa9\xff";
    struct Case {
        const char *what;
        Names names;
    } cases[] = {
        {"none", {}},
        {"one", {"a"}},
        {"a few, by insertion", {"b", "a", "ab", "", "aa", "\xe9", "A"}},
        {"short, many ties", Random(rng, 2000, "", "ab", 3)},
        {"bytes past 0x7f sort after ASCII", Random(rng, 500, "x", highBytes + "az", 12)},
        {"long shared beginnings", Random(rng, 3000, "gcloud_alpha_compute_instances_", "abc_-.", 20)},
        {"names of 255 bytes sharing 250", Random(rng, 400, std::string(250, 'n'), "ab", 5)},
        {"the same name many times", Names(300, "dup.txt")},
    };
    for (Case &c : cases) {
        Names input = Shuffled(c.names, rng);
        fid::SortByNameBytes(input, NameOf);
        EXPECT_EQ(input, Sorted(c.names)) << c.what;
    }
    // Each name a prefix of the next: names end at every byte of a word.
    Names prefixChain;
    for (size_t n = 0; n <= 40; ++n) prefixChain.push_back(std::string(n, 'p'));
    Names input = Shuffled(prefixChain, rng);
    fid::SortByNameBytes(input, NameOf);
    EXPECT_EQ(input, Sorted(prefixChain)) << "prefix chain";
}

// With no splits left a group is sorted by whole comparisons from its
// depth; with a few, partly one way and partly the other.
TEST(NameOrder, FallsBackToWholeComparisons) {
    std::mt19937 rng(11);
    const Names names = Random(rng, 1000, "shared_beginning_", "xyz", 24);
    for (unsigned budget : {0u, 1u, 3u}) {
        Names shuffled = Shuffled(names, rng);
        std::vector<fid::name_order::Keyed<std::string>> keyed;
        for (std::string &name : shuffled) keyed.push_back({fid::name_order::WordAt(name, 0), name});
        fid::name_order::SortGroup(keyed.data(), keyed.size(), 0, budget, NameOf);
        Names got;
        for (auto &k : keyed) got.push_back(k.item);
        EXPECT_EQ(got, Sorted(names)) << "budget " << budget;
    }
}

}  // namespace
