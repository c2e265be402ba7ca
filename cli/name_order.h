// Names put in byte order, as a folder's entries are visited: a string
// sort that compares eight bytes of two names at a time as one number and,
// where a group of names agrees on those, goes on to the next eight for
// that group alone (three-way radix quicksort). Folders of thousands of
// names sharing long beginnings ("gcloud_alpha_compute_...") sort in about
// half the time a sort comparing whole names takes, and a big folder is
// sorted on one thread while the others wait for its entries.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace fid {
namespace name_order {

// Bytes of a name compared as one number.
inline constexpr size_t kWordBytes = sizeof(uint64_t);
// Groups up to this size are sorted by insertion.
inline constexpr size_t kInsertionMax = 12;

// The bytes of name from depth, kWordBytes of them, as a number that orders
// as they do; the bytes past the name's end count as 0, so that a name
// sorts before the longer names it begins.
inline uint64_t WordAt(std::string_view name, size_t depth) {
    if (depth >= name.size()) return 0;
    const size_t left = name.size() - depth;
    const char *bytes = name.data() + depth;
    uint64_t word = 0;
    if (left >= kWordBytes) {
        std::memcpy(&word, bytes, kWordBytes);
        return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
    }
    for (size_t i = 0; i < left; ++i) word |= uint64_t(uint8_t(bytes[i])) << (8 * (kWordBytes - 1 - i));
    return word;
}

// Names hold no NUL byte, so a word whose last byte is 0 ends its name:
// two names with that word at the same depth are the same name.
inline bool EndsTheName(uint64_t word) { return (word & 0xFF) == 0; }

template <typename T>
struct Keyed {
    uint64_t word;   // of the item's name at the group's depth
    T item;
};

// Whether a goes before b, both agreeing on their names' first depth bytes.
template <typename T, typename NameOf>
bool Before(const Keyed<T> &a, const Keyed<T> &b, size_t depth, const NameOf &nameOf) {
    if (a.word != b.word) return a.word < b.word;
    if (EndsTheName(a.word)) return false;
    return nameOf(a.item).substr(depth + kWordBytes) < nameOf(b.item).substr(depth + kWordBytes);
}

// Sorts the few items in place, each moved back past those it goes before.
template <typename T, typename Less>
void SortByInsertion(T *items, size_t count, const Less &less) {
    for (size_t i = 1; i < count; ++i) {
        T moving = std::move(items[i]);
        size_t at = i;
        for (; at > 0 && less(moving, items[at - 1]); --at) items[at] = std::move(items[at - 1]);
        items[at] = std::move(moving);
    }
}

inline uint64_t MedianOfThree(uint64_t a, uint64_t b, uint64_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Sorts a group whose names agree on their first depth bytes and whose
// words are those at depth. Each split takes one of budget; once it is
// spent (a run of bad pivots, or names sharing hundreds of bytes) the rest
// of the group is sorted by whole comparisons, so that neither the time
// nor the depth of the calls grows past n log n and the budget.
template <typename T, typename NameOf>
void SortGroup(Keyed<T> *group, size_t count, size_t depth, unsigned budget, const NameOf &nameOf) {
    while (count > kInsertionMax) {
        if (budget == 0) {
            std::sort(group, group + count,
                      [&](const Keyed<T> &a, const Keyed<T> &b) { return Before(a, b, depth, nameOf); });
            return;
        }
        --budget;
        const uint64_t pivot = MedianOfThree(group[0].word, group[count / 2].word, group[count - 1].word);
        // [0, less) below the pivot, [less, at) equal to it, [greater, count) above it.
        size_t less = 0, at = 0, greater = count;
        while (at < greater) {
            if (group[at].word < pivot) std::swap(group[less++], group[at++]);
            else if (group[at].word > pivot) std::swap(group[at], group[--greater]);
            else ++at;
        }
        SortGroup(group, less, depth, budget, nameOf);
        SortGroup(group + greater, count - greater, depth, budget, nameOf);
        if (EndsTheName(pivot)) return;
        // The names equal to the pivot so far differ, if at all, further on.
        group += less;
        count = greater - less;
        depth += kWordBytes;
        for (size_t i = 0; i < count; ++i) group[i].word = WordAt(nameOf(group[i].item), depth);
    }
    SortByInsertion(group, count, [&](const Keyed<T> &a, const Keyed<T> &b) { return Before(a, b, depth, nameOf); });
}

}  // namespace name_order

// Puts items in byte order of their names (what nameOf gives, a name
// holding no NUL byte, as a folder's entries do): the order of
// std::string_view's comparison. Items of the same name keep no order.
template <typename T, typename NameOf>
void SortByNameBytes(std::vector<T> &items, const NameOf &nameOf) {
    using name_order::Keyed;
    // A few names (most folders hold a few) are put in order where they
    // are, with nothing allocated.
    if (items.size() <= name_order::kInsertionMax) {
        name_order::SortByInsertion(items.data(), items.size(),
                                    [&](const T &a, const T &b) { return nameOf(a) < nameOf(b); });
        return;
    }
    std::vector<Keyed<T>> keyed;
    keyed.reserve(items.size());
    for (T &item : items) keyed.push_back({name_order::WordAt(nameOf(item), 0), std::move(item)});
    // Twice the splits of a good sort, and one more for each word of the
    // longest names a folder holds (255 bytes).
    constexpr unsigned kWordsOfLongestName = 255 / name_order::kWordBytes + 1;
    const unsigned budget = 2 * unsigned(std::bit_width(items.size())) + kWordsOfLongestName;
    name_order::SortGroup(keyed.data(), keyed.size(), 0, budget, nameOf);
    for (size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].item);
}

}  // namespace fid
