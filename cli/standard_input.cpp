#include "standard_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fid {
namespace {

constexpr size_t kChunkSize = size_t{64} << 10;

std::string TooLargeMessage(size_t limit) {
    return "standard input is larger than " + std::to_string(limit >> 20) +
           " MiB; pass it as a file path instead";
}

}  // namespace

Input ReadStandardInput(size_t limit) {
    Input input;
    input.path.push_back('-');   // assigning "-" trips a false -Wrestrict in GCC 12 at -O2
    input.kind = Input::Kind::Failed;
    std::vector<uint8_t> bytes;
    try {
        for (;;) {
            // One byte past the limit tells "exactly the limit" from "more".
            size_t room = limit + 1 - bytes.size();
            size_t want = room < kChunkSize ? room : kChunkSize;
            size_t old = bytes.size();
            bytes.resize(old + want);
            ssize_t got = ::read(STDIN_FILENO, bytes.data() + old, want);
            if (got < 0 && errno == EINTR) { bytes.resize(old); continue; }
            if (got < 0) {
                input.error = std::strerror(errno);
                return input;
            }
            bytes.resize(old + size_t(got));
            if (got == 0) break;
            if (bytes.size() > limit) {
                input.error = TooLargeMessage(limit);
                return input;
            }
        }
    } catch (...) {
        input.error = "out of memory";
        return input;
    }
    input.kind = Input::Kind::Memory;
    input.bytes = std::move(bytes);
    return input;
}

}  // namespace fid
