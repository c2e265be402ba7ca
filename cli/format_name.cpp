#include "format_name.h"

#include <atomic>
#include <memory>
#include <string>

#include "fi/fi.h"

namespace fid {
namespace {

constexpr uint16_t kNameSize = 256;
// The library names no ID past the extended catalogue's last (fi.h), so
// the table stops there.
constexpr size_t kIds = size_t(FI_LAST_EXTENDED_ID) + 1;

std::string AskName(uint16_t id) {
    char name[kNameSize] = "";
    FIGetIDString(id, name, sizeof name);
    return name;
}

// One slot for every ID, filled the first time it is asked for. Two threads
// asking at once may both ask the library; the first to store its answer
// wins and the other's is dropped, so a slot never changes once filled.
class NameTable {
public:
    NameTable() : slots_(new std::atomic<const std::string *>[kIds]) {
        for (size_t i = 0; i < kIds; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
    }
    ~NameTable() {
        for (size_t i = 0; i < kIds; ++i) delete slots_[i].load(std::memory_order_relaxed);
    }
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;

    const std::string &Get(uint16_t id) {
        std::atomic<const std::string *> &slot = slots_[id];
        const std::string *known = slot.load(std::memory_order_acquire);
        if (known != nullptr) return *known;
        auto asked = std::make_unique<const std::string>(AskName(id));
        if (slot.compare_exchange_strong(known, asked.get(), std::memory_order_acq_rel)) return *asked.release();
        return *known;
    }

private:
    std::unique_ptr<std::atomic<const std::string *>[]> slots_;
};

}  // namespace

std::string_view FormatName(uint16_t id) {
    if (id >= kIds) return {};
    static NameTable table;
    return table.Get(id);
}

}  // namespace fid
