// The driver passes over entries whose leading literals differ from the
// file's first bytes instead of running them. That must never change an
// answer: every input here is identified both ways, the plain way being each
// entry run in turn from a fresh reader, as the table is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "api/entry_off_the_end.h"
#include "api/entry_walk.h"
#include "fi/fi_host.h"
#include "io/head_cache.h"
#include "io/reader.h"
#include "signature/extended_table.h"
#include "signature/interpreter.h"
#include "signature/table.h"
#include "support/corpus.h"
#include "support/counting_object.h"
#include "support/identification.h"

namespace {

// Every entry run in turn, nothing passed over.
uint16_t IdentifyEntryByEntry(const std::vector<uint8_t> &bytes, const char *extension) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return 0;
    uint8_t classId[16] = {};
    int32_t isStorage =
        io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0 && io->GetInfo(io, IOINFO_CLASSID, classId) == 0;
    FIReader *reader = FIReaderCreate(io);
    uint16_t id = 0;
    for (size_t i = 0; i < FISignatureEntryCount && id == 0; ++i)
        id = FIMatchSignature(FISignatureTable + FISignatureEntryStarts[i], reader, extension, isStorage, classId);
    FIReaderFree(reader);
    io->Close(io);
    return id == 0 ? FI_UNIDENTIFIED : id;
}

uint16_t IdentifyByDriver(const std::vector<uint8_t> &bytes, const char *name) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name};
    uint16_t id = 0;
    FIIdFile(IOSPEC_MEMORY, &spec, 0, &id);
    return id;
}

// Bytes that pass the test: both bounds of a range, both bytes of a pair.
std::vector<uint8_t> Satisfying(const FIHeadByte &t) {
    switch (t.test) {
        case kHeadDiffers: return {uint8_t(t.a + 1), uint8_t(t.a - 1)};
        case kHeadAny: return {0};
        case kHeadEither:
        case kHeadInRange: return {t.a, t.b};
        default: return {t.a};
    }
}

// Bytes that fail it: just outside each bound of a range, just beside the
// byte or pair tested for.
std::vector<uint8_t> Failing(const FIHeadByte &t) {
    std::vector<uint8_t> out;
    auto add = [&](int c) {
        if (c >= 0 && c <= 255 && !FIHeadBytePasses(t, uint8_t(c))) out.push_back(uint8_t(c));
    };
    switch (t.test) {
        case kHeadInRange: add(int(t.a) - 1); add(int(t.b) + 1); break;
        case kHeadEither: add(int(t.a) - 1); add(int(t.a) + 1); add(int(t.b) - 1); add(int(t.b) + 1); break;
        case kHeadDiffers: add(t.a); break;
        case kHeadEquals: add(int(t.a) - 1); add(int(t.a) + 1); break;
        default: break;
    }
    return out;
}

// For each entry with byte tests up front: bytes that pass them all, the
// same with each tested byte at its other passing values and at the values
// just outside them (padded out with a filler, and ending right there), and
// the passing bytes cut short;
// so every way of passing the shortcut or being passed over by it is met.
std::vector<std::vector<uint8_t>> InputsNearEveryHead() {
    std::vector<std::vector<uint8_t>> inputs = {{}, {0}, {0xFF}, std::vector<uint8_t>(600, 0)};
    for (size_t e = 0; e < FISignatureEntryCount; ++e) {
        const FIEntryHead &head = FISignatureEntryHeads[e];
        if (head.tested == 0 || head.offset > kReaderWindowSize) continue;
        for (uint8_t fill : {uint8_t(0), uint8_t(' '), uint8_t(0xFF)}) {
            std::vector<uint8_t> passing(head.offset + head.tested + 700, fill);
            for (size_t i = 0; i < head.tested; ++i) passing[head.offset + i] = Satisfying(head.bytes[i])[0];
            inputs.push_back(passing);
            for (size_t i = 0; i < head.tested; ++i) {
                std::vector<uint8_t> values = Satisfying(head.bytes[i]);
                for (uint8_t c : Failing(head.bytes[i])) values.push_back(c);
                for (size_t v = 1; v < values.size(); ++v) {
                    std::vector<uint8_t> changed = passing;
                    changed[head.offset + i] = values[v];
                    inputs.push_back(changed);
                    // Also ending with the changed byte, so that the place
                    // after it is the file's end.
                    inputs.emplace_back(changed.begin(), changed.begin() + long(head.offset + i + 1));
                }
            }
            for (size_t cut = head.offset; cut < head.offset + head.tested; ++cut)
                inputs.emplace_back(passing.begin(), passing.begin() + long(cut));
        }
    }
    return inputs;
}

// Names whose extensions the EXT-first entries test, and one they do not.
const char *const kNames[][2] = {{"x", "\0\0\0"}, {"x.txt", "TXT"}, {"x.tga", "TGA"}, {"x.rbf", "RBF"},
                                 {"x.com", "COM"}, {"x.img", "IMG"}, {"x.hgl", "HGL"}, {"x.jsh", "JSH"},
                                 {"x.pwp", "PWP"}, {"x.wbm", "WBM"}, {"x.pgl", "PGL"}, {"x.hpg", "HPG"}};

TEST(DriverShortcut, AnswersAsIfEveryEntryRan) {
    for (const std::vector<uint8_t> &input : InputsNearEveryHead())
        for (const auto &name : kNames)
            ASSERT_EQ(IdentifyByDriver(input, name[0]), IdentifyEntryByEntry(input, name[1]))
                << name[0] << ": input of " << input.size() << " bytes starting "
                << (input.empty() ? -1 : int(input[0]));
}

// A file with no first byte runs every entry: the set the driver takes for
// it holds each entry of the table, however many there are, and no bit past
// the last.
TEST(DriverShortcut, AnEmptyFileIsOfferedEveryEntryOfTheTable) {
    const FIFirstByteIndex &index = *FISignatureFirstByteIndex;
    ASSERT_GE(kSignatureEntryWords * 64, FISignatureEntryCount);
    for (size_t i = 0; i < kSignatureEntryWords * 64; ++i) {
        bool offered = (index.every[i / 64] >> (i % 64)) & 1;
        EXPECT_EQ(offered, i < FISignatureEntryCount) << "entry " << i;
    }
}

// An entry passed over leaves the reader where running it would have: just
// after the byte that fails, or at 1 when it failed at byte 0. The driver
// seeks there only before an entry that reads from wherever the reader
// stands, and every such checker seeks first, so answers cannot show it.
// The host can, past the end of a short file (inside its one window a seek
// makes no host call): every place there that the driver seeks the host to
// must be one where running each entry in turn puts the reader or the host.
TEST(DriverShortcut, PassedOverEntriesLeaveTheReaderWhereTheyWouldHave) {
    size_t checked = 0;
    for (const std::vector<uint8_t> &input : InputsNearEveryHead()) {
        if (input.empty() || input.size() > kReaderWindowSize) continue;
        fitest::CountingObject plain(input, "x");
        std::set<uint64_t> reached;
        FIReader *reader = FIReaderCreate(&plain.io);
        uint16_t id = 0;
        uint8_t classId[16] = {};
        for (size_t i = 0; i < FISignatureEntryCount && id == 0; ++i) {
            id = FIMatchSignature(FISignatureTable + FISignatureEntryStarts[i], reader, "\0\0\0", 0, classId);
            reached.insert(FIReaderTell(reader));
        }
        FIReaderFree(reader);
        reached.insert(plain.positions.begin(), plain.positions.end());

        fitest::CountingObject driven(input, "x");
        FIIdHandle(&driven.io, &id);
        for (uint64_t target : driven.seekTargets) {
            if (target < input.size()) continue;
            ASSERT_TRUE(reached.count(target) != 0)
                << "input of " << input.size() << " bytes starting " << int(input[0]) << ": sought to " << target;
        }
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

TEST(DriverShortcut, AnswersAsIfEveryEntryRanOnTheCorpus) {
    namespace fs = std::filesystem;
    for (const fitest::CorpusFile &file : fitest::CorpusFiles()) {
        std::ifstream in(fs::path(fitest::CorpusDir()) / file.path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(IdentifyByDriver(bytes, "x"), IdentifyEntryByEntry(bytes, "\0\0\0")) << file.path;
    }
}

// An entry whose tests run off the end of a short file is not run: the
// driver makes the moves running it would make. Reader and host must end
// as running it leaves them, for every entry with tests and every place the
// file can end before its tests do (inside a SKIP's bytes too).
TEST(DriverShortcut, EntriesRunningOffTheEndLeaveAllAsRunningThem) {
    struct State {
        uint32_t tell;
        std::vector<uint64_t> positions, seekTargets;
        std::vector<uint16_t> next;
        bool operator==(const State &) const = default;
    };
    auto after = [](const std::vector<uint8_t> &bytes, auto &&move) {
        fitest::CountingObject obj(bytes, "x");
        fitest::InIdentification id(&obj.io);
        FIHeadCacheFill(id.ctx.head, kReaderWindowSize);
        move(id);
        State st{FIReaderTell(id.reader()), obj.positions, obj.seekTargets, {}};
        for (int i = 0; i < 3; ++i) st.next.push_back(FIGetByte(id.reader()));
        return st;
    };
    size_t checked = 0;
    for (size_t e = 0; e < FISignatureEntryCount; ++e) {
        const FIEntryHead &head = FISignatureEntryHeads[e];
        if (head.tested == 0) continue;
        const uint32_t end = head.offset + head.tested;
        std::vector<uint8_t> passing(std::min<uint32_t>(end, kReaderWindowSize - 1), 'a');
        for (size_t i = 0; i < head.tested; ++i)
            if (head.offset + i < passing.size()) passing[head.offset + i] = Satisfying(head.bytes[i])[0];
        for (uint32_t length : {0u, 1u, head.offset / 2, head.offset, end - 1, head.offset - 1}) {
            if (length >= end || length > passing.size()) continue;
            std::vector<uint8_t> bytes(passing.begin(), passing.begin() + length);
            uint8_t classId[16] = {};
            uint16_t answer = 1;
            State ran = after(bytes, [&](fitest::InIdentification &id) {
                answer = FIMatchSignature(
                    FISignatureTable + FISignatureEntryStarts[e], id.reader(), "\0\0\0", 0, classId);
            });
            bool offTheEnd = false;
            State moved = after(bytes, [&](fitest::InIdentification &id) {
                offTheEnd = FIEntryRunsOffTheEnd(head, id.ctx.head) &&
                            FIHeadFailingPosition(head, id.ctx.head.bytes, id.ctx.head.length) == 0;
                if (offTheEnd) FIMoveAsTheEntryFails(id.reader(), head, id.ctx.head);
            });
            if (!offTheEnd) continue;
            EXPECT_EQ(answer, 0) << "entry " << e + 1 << ", " << length << " bytes";
            EXPECT_TRUE(moved == ran) << "entry " << e + 1 << ", " << length << " bytes: reader at " << moved.tell
                                      << " rather than " << ran.tell << ", host calls " << moved.positions.size()
                                      << " rather than " << ran.positions.size();
            ++checked;
        }
    }
    EXPECT_GT(checked, 300u);
}

// The strong signatures of the extended table are not run either where
// their tests go on past the end of a file the head holds whole: each must
// fail there when run (where the reader is left does not matter: each
// positions it first, and the classic walk after them starts at 0).
TEST(DriverShortcut, ExtendedEntriesRunningOffTheEndFail) {
    size_t checked = 0;
    for (size_t e = 0; e < FIExtendedEntryCount; ++e) {
        const FIEntryHead &head = FIExtendedEntryHeads[e];
        if (head.tested == 0) continue;
        const uint32_t end = head.offset + head.tested;
        std::vector<uint8_t> passing(end, 'a');
        for (size_t i = 0; i < head.tested; ++i) passing[head.offset + i] = Satisfying(head.bytes[i])[0];
        // The whole passing run as well: it goes on to the end of the tests
        // without running past it, and the shortcut must not take it.
        for (uint32_t length : {0u, 1u, head.offset / 2, head.offset, end - 1, head.offset - 1, end}) {
            if (length > end) continue;
            std::vector<uint8_t> bytes(passing.begin(), passing.begin() + length);
            fitest::CountingObject obj(bytes, "x");
            fitest::InIdentification id(&obj.io);
            FIHeadCacheFill(id.ctx.head, kReaderWindowSize);
            if (!FIEntryRunsOffTheEnd(head, id.ctx.head) ||
                FIHeadFailingPosition(head, id.ctx.head.bytes, id.ctx.head.length) != 0)
                continue;
            uint8_t classId[16] = {};
            EXPECT_EQ(FIMatchSignature(FIExtendedTable + FIExtendedEntryStarts[e], id.reader(), "\0\0\0", 0, classId), 0)
                << "extended entry " << e << ", " << length << " bytes";
            ++checked;
        }
    }
    EXPECT_GT(checked, 200u);
}

// An entry the head leaves out must fail when run, and leave the reader
// where the driver takes it to: a later entry may read from there.
TEST(DriverShortcut, EntriesTheHeadLeavesOutFailWhereTheDriverSaysTheyDo) {
    size_t checked = 0;
    for (const std::vector<uint8_t> &input : InputsNearEveryHead()) {
        if (input.empty()) continue;
        uint64_t leftIn[kSignatureEntryWords];
        fitest::CountingObject obj(input, "x");
        fitest::InIdentification id(&obj.io);
        FIHeadCacheFill(id.ctx.head, kReaderWindowSize);
        FIEntriesTheHeadLeavesIn(id.ctx.head.bytes, id.ctx.head.length, leftIn);
        for (size_t e = 0; e < FISignatureEntryCount; ++e) {
            if ((leftIn[e / 64] >> (e % 64)) & 1) continue;
            uint8_t classId[16] = {};
            FIReaderSeek(id.reader(), 0, IOSEEK_SET);
            EXPECT_EQ(FIMatchSignature(
                FISignatureTable + FISignatureEntryStarts[e], id.reader(), "\0\0\0", 0, classId), 0)
                << "entry " << e + 1 << " on " << input.size() << " bytes";
            EXPECT_EQ(FIReaderTell(id.reader()), FIPositionAfterLeftOut(FISignatureEntryHeads[e]))
                << "entry " << e + 1 << " on " << input.size() << " bytes";
            ++checked;
        }
    }
    EXPECT_GT(checked, 10000u);
}

// Wherever the walk stands, catching up leaves the reader where running
// every entry before it in turn leaves it: the place a later entry that
// reads from wherever the reader stands starts from. And the walk answers
// where the entries run in turn first answer.
TEST(DriverShortcut, CatchingUpAnywhereLeavesTheReaderAsRunningEveryEntry) {
    size_t compared = 0;
    for (const std::vector<uint8_t> &input : InputsNearEveryHead()) {
        if (input.empty() || input.size() > 3000) continue;
        uint8_t classId[16] = {};
        fitest::CountingObject plainObj(input, "x");
        fitest::InIdentification plain(&plainObj.io);
        FIHeadCacheFill(plain.ctx.head, kReaderWindowSize);
        std::vector<uint32_t> tellBefore(FISignatureEntryCount + 1, 0);
        size_t answeredAt = FISignatureEntryCount;
        uint16_t plainId = 0;
        for (size_t e = 0; e < FISignatureEntryCount; ++e) {
            tellBefore[e] = FIReaderTell(plain.reader());
            plainId = FIMatchSignature(
                FISignatureTable + FISignatureEntryStarts[e], plain.reader(), "\0\0\0", 0, classId);
            if (plainId != 0) {
                answeredAt = e;
                break;
            }
        }
        if (plainId == 0) tellBefore[FISignatureEntryCount] = FIReaderTell(plain.reader());

        fitest::CountingObject obj(input, "x");
        fitest::InIdentification id(&obj.io);
        FIHeadCacheFill(id.ctx.head, kReaderWindowSize);
        fiwalk::EntryWalk walk{id.reader(), &id.ctx.facts, &id.ctx.head, false};
        fiwalk::EntrySet allowed, leftIn;
        fiwalk::EntriesTheFactsAllow(id.ctx.facts, allowed);
        FIEntriesTheHeadLeavesIn(id.ctx.head.bytes, id.ctx.head.length, leftIn);
        uint16_t entryNumber = 0;
        FIExplanation why{};
        for (size_t c = 1; c <= answeredAt; ++c) {
            uint16_t answer = fiwalk::WalkEntries(walk, leftIn, allowed, entryNumber, c, entryNumber, &why);
            if (answer != 0) {
                EXPECT_EQ(answer, plainId) << input.size() << " bytes";
                EXPECT_EQ(size_t(why.entry), answeredAt + 1) << input.size() << " bytes";
                break;
            }
            if (c > entryNumber) walk.NotePassedOver(leftIn, entryNumber, c);
            walk.CatchUp();
            ASSERT_EQ(FIReaderTell(id.reader()), tellBefore[c]) << "before entry " << c + 1 << ", " << input.size()
                                                                << " bytes starting " << int(input[0]);
            ++compared;
        }
    }
    EXPECT_GT(compared, 100000u);
}

}  // namespace
