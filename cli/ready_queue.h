// The window's ready pieces of one kind, taken earliest first.
//
// They are kept in one array from the latest to the earliest, so that a
// claim takes the last element: a binary heap rewrites a path of nodes
// across the array for every claim, and every processor claims. The
// pieces one step comes to lie next to one another in walk order, and
// between the same two pieces of the queue, since their places extend the
// step's own and no other piece's does: they go in with one search and one
// move, mostly at the back, where the earliest pieces are.
#pragma once

#include <algorithm>
#include <vector>

namespace fid {

// Later(a, b): a comes after b in walk order.
template <class Item, class Later>
class ReadyQueue {
public:
    bool empty() const { return latestFirst_.empty(); }
    size_t size() const { return latestFirst_.size(); }
    // The earliest; the queue must not be empty.
    const Item &top() const { return latestFirst_.back(); }
    void pop() { latestFirst_.pop_back(); }

    // inOrder: earliest first, and no item of the queue between any two of them.
    void PutIn(const std::vector<Item> &inOrder) {
        if (inOrder.empty()) return;
        auto at = std::lower_bound(latestFirst_.begin(), latestFirst_.end(), inOrder.front(),
                                   [](const Item &queued, const Item &item) { return Later()(queued, item); });
        latestFirst_.insert(at, inOrder.rbegin(), inOrder.rend());
    }

private:
    std::vector<Item> latestFirst_;
};

}  // namespace fid
