// The bundled host: path and memory objects, bad paths, positions, options.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fi/fi_host.h"
#include "support/cfb_writer.h"

namespace {

std::string Temp(const std::string &leaf) { return ::testing::TempDir() + leaf; }

struct Opened {
    IOObject *io = nullptr;
    IOERR err;
    Opened(uint32_t type, const void *spec) : err(IOOpen(&io, type, spec, 1)) {}
    ~Opened() { if (io != nullptr) io->Close(io); }
};

TEST(Host, PathObjectReadsSeeksAndNamesTheLastComponent) {
    std::string dir = Temp("fi.host.dir");
    mkdir(dir.c_str(), 0700);
    std::string path = dir + "/data";
    std::ofstream(path) << "0123456789";
    Opened f(IOSPEC_PATH, path.c_str());
    ASSERT_EQ(f.err, 0);
    char name[256];
    ASSERT_EQ(f.io->GetInfo(f.io, IOINFO_NAME, name), 0);
    EXPECT_STREQ(name, "data");  // the folder's ".host" never becomes an extension
    char buf[16];
    uint32_t got = 0, pos = 0;
    ASSERT_EQ(f.io->Seek(f.io, IOSEEK_END, -3), 0);
    ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::memcmp(buf, "789", 3), 0);
    ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_NE(f.io->Seek(f.io, IOSEEK_SET, -1), 0);  // never wraps
    EXPECT_NE(f.io->Seek(f.io, IOSEEK_CUR, -100), 0);
    ASSERT_EQ(f.io->Tell(f.io, &pos), 0);
    EXPECT_EQ(pos, 10u);
    EXPECT_NE(f.io->GetInfo(f.io, IOINFO_ISSTORAGE, nullptr), 0);
    uint8_t cls[16];
    EXPECT_NE(f.io->GetInfo(f.io, IOINFO_CLASSID, cls), 0);
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

// A path the caller has stat'ed opens without another look: its size is
// the caller's, its bytes and name the file's; a path that is not there
// still fails with the system's reason.
TEST(Host, StatedPathTakesTheCallersSize) {
    std::string path = Temp("fi.host.stated.txt");
    std::ofstream(path) << "0123456789";
    IOStatedPathSpec spec{path.c_str(), 10};
    Opened f(IOSPEC_STATED_PATH, &spec);
    ASSERT_EQ(f.err, 0);
    char name[256];
    ASSERT_EQ(f.io->GetInfo(f.io, IOINFO_NAME, name), 0);
    EXPECT_STREQ(name, "fi.host.stated.txt");
    uint32_t pos = 0, got = 0;
    char buf[16];
    ASSERT_EQ(f.io->Seek(f.io, IOSEEK_END, -4), 0);
    ASSERT_EQ(f.io->Tell(f.io, &pos), 0);
    EXPECT_EQ(pos, 6u);
    ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::memcmp(buf, "6789", 4), 0);
    std::remove(path.c_str());

    IOStatedPathSpec gone{path.c_str(), 10};
    Opened g(IOSPEC_STATED_PATH, &gone);
    EXPECT_NE(g.err, 0);
    EXPECT_EQ(IOLastOpenError(), ENOENT);
    Opened h(IOSPEC_STATED_PATH, nullptr);
    EXPECT_NE(h.err, 0);
    EXPECT_EQ(IOLastOpenError(), EINVAL);
}

// A path opened as known to be a regular file: its size, asked for only
// when needed, is the file's whatever its length against the first block
// (read at once), and the bytes at and past the end are the file's.
TEST(Host, RegularPathFindsTheSizeItIsAskedFor) {
    std::string path = Temp("fi.host.regular");
    for (uint32_t size : {0u, 10u, 4095u, 4096u, 4097u, 20000u}) {
        std::string bytes;
        for (uint32_t i = 0; i < size; ++i) bytes.push_back(char('a' + i % 23));
        std::ofstream(path, std::ios::binary) << bytes;
        Opened f(IOSPEC_REGULAR_PATH, path.c_str());
        ASSERT_EQ(f.err, 0) << size;
        char buf[64];
        uint32_t got = 0, pos = 0;
        // Across the first block's end, then at the end and past it.
        ASSERT_EQ(f.io->Seek(f.io, IOSEEK_SET, 4090), 0);
        ASSERT_EQ(f.io->Read(f.io, buf, 16, &got), 0);
        EXPECT_EQ(got, size > 4090 ? std::min(16u, size - 4090) : 0u) << size;
        EXPECT_EQ(std::string(buf, got), size > 4090 ? bytes.substr(4090, 16) : "") << size;
        ASSERT_EQ(f.io->Seek(f.io, IOSEEK_SET, int32_t(size)), 0);
        ASSERT_EQ(f.io->Read(f.io, buf, 1, &got), 0);
        EXPECT_EQ(got, 0u) << size;
        if (size == 0) {
            EXPECT_NE(f.io->Seek(f.io, IOSEEK_END, -1), 0);
            continue;
        }
        ASSERT_EQ(f.io->Seek(f.io, IOSEEK_END, -1), 0);
        ASSERT_EQ(f.io->Tell(f.io, &pos), 0);
        EXPECT_EQ(pos, size - 1);
        ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
        ASSERT_EQ(got, 1u) << size;
        EXPECT_EQ(buf[0], bytes.back());
    }
    std::remove(path.c_str());
}

// Pieces anywhere in a file, of any size the reader and the head ask for,
// are the file's bytes, whether they fall in the first block, across its
// end, in the block that moves, across the end of that, or past the file's
// end, and whether a piece longer than a reader's window is read alone or
// found in the block that moves; with the size told and with it found when
// needed.
TEST(Host, PiecesAnywhereAreTheFilesBytes) {
    std::string path = Temp("fi.host.pieces");
    constexpr uint32_t kFileSize = 40000;
    std::string bytes;
    for (uint32_t i = 0; i < kFileSize; ++i) bytes.push_back(char(i * 7 % 251));
    std::ofstream(path, std::ios::binary) << bytes;
    IOStatedPathSpec stated{path.c_str(), kFileSize};
    const std::pair<uint32_t, const void *> specs[] = {{IOSPEC_PATH, path.c_str()},
                                                       {IOSPEC_STATED_PATH, &stated},
                                                       {IOSPEC_REGULAR_PATH, path.c_str()}};
    for (const auto &[type, spec] : specs) {
        Opened f(type, spec);
        ASSERT_EQ(f.err, 0);
        std::vector<char> buf(8192);
        for (uint32_t at : {0u, 4000u, 4096u, 6143u, 8190u, 12000u, 12284u, 15512u, 39990u, 40000u, 50000u}) {
            for (uint32_t size : {1u, 100u, 2048u, 2049u, 2732u, 4096u, 8192u}) {
                uint32_t got = 0;
                ASSERT_EQ(f.io->Seek(f.io, IOSEEK_SET, int32_t(at)), 0);
                ASSERT_EQ(f.io->Read(f.io, buf.data(), size, &got), 0);
                std::string want = at < kFileSize ? bytes.substr(at, size) : "";
                EXPECT_EQ(std::string(buf.data(), got), want) << "spec " << type << " at " << at << " size " << size;
            }
        }
    }
    std::remove(path.c_str());
}

// A thread reuses the blocks of the file it closed last: nothing of that
// file's head or of its other block shows through in the next one.
TEST(Host, AFileSeesNothingOfTheFileOpenedBefore) {
    std::string first = Temp("fi.host.first"), second = Temp("fi.host.second");
    std::ofstream(first, std::ios::binary) << std::string(16384, 'A');
    std::ofstream(second, std::ios::binary) << std::string(6000, 'B');
    char buf[128];
    uint32_t got = 0;
    {
        Opened f(IOSPEC_PATH, first.c_str());
        ASSERT_EQ(f.err, 0);
        ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
        ASSERT_EQ(f.io->Seek(f.io, IOSEEK_SET, 5000), 0);
        ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
    }
    Opened f(IOSPEC_PATH, second.c_str());
    ASSERT_EQ(f.err, 0);
    for (int32_t at : {0, 5000}) {
        ASSERT_EQ(f.io->Seek(f.io, IOSEEK_SET, at), 0);
        ASSERT_EQ(f.io->Read(f.io, buf, sizeof buf, &got), 0);
        EXPECT_EQ(std::string(buf, got), std::string(sizeof buf, 'B')) << at;
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// One object of a run of opens, and what it must answer for its own file.
struct ReuseStep {
    uint32_t type;             // IOSPEC_REGULAR_PATH or IOSPEC_MEMORY
    std::string spec;          // the path, or the memory object's name
    bool named;                // false: a memory object given no name
    std::string reported;      // the name GetInfo gives, before its NULs
    std::vector<uint8_t> bytes;
    bool storage;
};

constexpr char kReuseStream[] = "Inner";

// Opens a step's object and holds each of its answers against the step's
// file alone; then moves it (a position far in, the storage looked at, a
// stream opened and kept in elements) as an identification would.
IOObject *OpenAndCheck(const ReuseStep &step, const fitest::ClassId &classId, std::vector<IOObject *> *elements) {
    IOObject *io = nullptr;
    IOMemorySpec memory{step.bytes.data(), uint32_t(step.bytes.size()), step.named ? step.spec.c_str() : nullptr};
    const void *spec = step.type == IOSPEC_MEMORY ? static_cast<const void *>(&memory) : step.spec.c_str();
    EXPECT_EQ(IOOpen(&io, step.type, spec, 1), 0) << step.reported;
    if (io == nullptr) return nullptr;
    char name[256];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(io->GetInfo(io, IOINFO_NAME, name), 0);
    std::string padded = step.reported;
    padded.resize(sizeof name, '\0');
    EXPECT_EQ(std::string(name, sizeof name), padded) << step.reported;
    uint32_t pos = 1, got = 0;
    EXPECT_EQ(io->Tell(io, &pos), 0);
    EXPECT_EQ(pos, 0u) << step.reported;
    uint8_t head[16];
    EXPECT_EQ(io->Read(io, head, sizeof head, &got), 0);
    size_t want = std::min(sizeof head, step.bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(head, head + got), std::vector<uint8_t>(step.bytes.begin(), step.bytes.begin() + want))
        << step.reported;
    EXPECT_EQ(io->Seek(io, IOSEEK_END, 0), 0);
    EXPECT_EQ(io->Tell(io, &pos), 0);
    EXPECT_EQ(pos, step.bytes.size()) << step.reported;
    EXPECT_EQ(io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0, step.storage) << step.reported;
    uint8_t cls[16] = {};
    EXPECT_EQ(io->GetInfo(io, IOINFO_CLASSID, cls) == 0, step.storage) << step.reported;
    if (step.storage) {
        EXPECT_EQ(std::memcmp(cls, classId.data(), sizeof cls), 0) << step.reported;
        IOSubObjectSpec child{};
        child.parent = io;
        std::strcpy(child.name, kReuseStream);
        IOObject *element = nullptr;
        EXPECT_EQ(io->Open(&element, IOOPEN_STREAM, &child, 1), 0) << step.reported;
        if (element != nullptr) elements->push_back(element);
    }
    EXPECT_EQ(io->Seek(io, IOSEEK_SET, int32_t(step.bytes.size() / 2)), 0);
    return io;
}

// A thread keeps the memory of the object it closed last, and of its
// source, for the next file it opens: no name, position, size or storage of
// one file shows in the next, whichever thread opened the one before; and
// the streams of a storage outlive its object, read after it is reused.
TEST(Host, AReusedObjectCarriesNothingOfTheFileBefore) {
    const fitest::ClassId classId = fitest::ClassIdFrom("{00020906-0000-0000-C000-000000000046}");
    std::vector<uint8_t> stream(3000);
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(i * 13 % 253);
    fitest::CfbWriter writer(3);
    writer.SetRootClassId(classId);
    writer.AddStream(u"Inner", stream);
    const std::vector<uint8_t> compound = writer.Build();
    const std::vector<uint8_t> text = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const std::string longName = "fi.host.reuse." + std::string(200, 'n') + ".doc";
    const std::string tooLong(300, 'm');

    std::vector<ReuseStep> steps = {
        {IOSPEC_REGULAR_PATH, Temp(longName), true, longName, compound, true},
        {IOSPEC_REGULAR_PATH, Temp("fi.host.t"), true, "fi.host.t", text, false},
        {IOSPEC_MEMORY, "dir/" + tooLong, true, tooLong.substr(0, 255), compound, true},
        {IOSPEC_MEMORY, "", false, "", text, false},
        {IOSPEC_REGULAR_PATH, Temp("fi.host.empty"), true, "fi.host.empty", {}, false},
        {IOSPEC_MEMORY, "a/b.doc", true, "b.doc", compound, true},
    };
    for (const ReuseStep &step : steps) {
        if (step.type != IOSPEC_REGULAR_PATH) continue;
        std::ofstream(step.spec, std::ios::binary).write(reinterpret_cast<const char *>(step.bytes.data()),
                                                         std::streamsize(step.bytes.size()));
    }
    for (bool acrossThreads : {false, true}) {
        SCOPED_TRACE(acrossThreads ? "each closed on the thread that opens the next" : "on one thread");
        std::vector<IOObject *> elements;
        IOObject *previous = nullptr;
        for (const ReuseStep &step : steps) {
            auto next = [&] {
                if (previous != nullptr) previous->Close(previous);
                previous = OpenAndCheck(step, classId, &elements);
            };
            if (acrossThreads) std::thread(next).join();
            else next();
        }
        if (previous != nullptr) previous->Close(previous);
        EXPECT_EQ(elements.size(), 3u);
        for (IOObject *element : elements) {
            std::vector<uint8_t> all(stream.size() + 1);
            uint32_t got = 0;
            EXPECT_EQ(element->Read(element, all.data(), uint32_t(all.size()), &got), 0);
            all.resize(got);
            EXPECT_EQ(all, stream);
            element->Close(element);
        }
    }
    for (const ReuseStep &step : steps) {
        if (step.type == IOSPEC_REGULAR_PATH) std::remove(step.spec.c_str());
    }
}

TEST(Host, BadPathsFailAtOnceWithoutBlocking) {
    std::string fifo = Temp("fi.host.fifo");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string sock = Temp("fi.host.sock");
    unlink(sock.c_str());
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    // asRegular: refused the same way when the caller says the path names a
    // regular file, or has stat'ed one there (what its first read finds: a
    // folder, a FIFO), which devices are not: a caller that says so is
    // believed.
    const struct {
        std::string path;
        int error;
        bool asRegular;
    } cases[] = {
        {"/nonexistent/fi/file", ENOENT, true},
        {::testing::TempDir(), EISDIR, true},
        {fifo, ENOTSUP, true},          // opened without waiting for a writer, then refused
        {"/dev/null", ENOTSUP, false},
        {"/dev/zero", ENOTSUP, false},
        {sock, ENXIO, true},            // a socket cannot be opened at all
        {"", ENOENT, true},
    };
    for (const auto &c : cases) {
        for (uint32_t type : {uint32_t(IOSPEC_PATH), uint32_t(IOSPEC_REGULAR_PATH)}) {
            if (type == IOSPEC_REGULAR_PATH && !c.asRegular) continue;
            Opened f(type, c.path.c_str());
            EXPECT_NE(f.err, 0) << c.path << " spec " << type;
            EXPECT_EQ(f.io, nullptr) << c.path << " spec " << type;
            EXPECT_EQ(IOLastOpenError(), c.error) << c.path << " spec " << type;
        }
        if (c.asRegular) {
            IOStatedPathSpec stated{c.path.c_str(), 1};  // what a stat just before found
            Opened f(IOSPEC_STATED_PATH, &stated);
            EXPECT_EQ(f.io, nullptr) << c.path << " stated";
            EXPECT_EQ(IOLastOpenError(), c.error) << c.path << " stated";
        }
        uint16_t id = 77;
        EXPECT_EQ(FIIdFile(IOSPEC_PATH, c.path.c_str(), 0, &id), 0xFFFF) << c.path;
        EXPECT_EQ(id, 0);
    }
    close(s);
    unlink(sock.c_str());
    unlink(fifo.c_str());
}

// What opening an unreadable file gives, as exit codes of a child process
// (root reads every file, so a root test opens it as nobody).
enum UnreadableOutcome { kRefusedWithEacces = 0, kOpened = 1, kOtherError = 2, kCannotDropRoot = 3 };

int OpenUnreadable(const std::string &path) {
    if (geteuid() == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return kCannotDropRoot;
    }
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_PATH, path.c_str(), 0) == 0) {
        io->Close(io);
        return kOpened;
    }
    return IOLastOpenError() == EACCES ? kRefusedWithEacces : kOtherError;
}

TEST(Host, UnreadableFileFails) {
    std::string path = Temp("fi.host.unreadable");
    std::ofstream(path) << "x";
    chmod(path.c_str(), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(OpenUnreadable(path));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::remove(path.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotDropRoot) GTEST_SKIP() << "root, and no user nobody to open it as";
    EXPECT_EQ(WEXITSTATUS(status), kRefusedWithEacces);
}

TEST(Host, TellFailsPastFourGiBOfASparseFile) {
    std::string path = Temp("fi.host.sparse");
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(5) << 30), 0);
    close(fd);
    Opened f(IOSPEC_PATH, path.c_str());
    ASSERT_EQ(f.err, 0);
    uint32_t pos = 0;
    ASSERT_EQ(f.io->Seek(f.io, IOSEEK_END, 0), 0);
    EXPECT_NE(f.io->Tell(f.io, &pos), 0);  // not truncated to a wrong position
    uint16_t id = 0;
    EXPECT_EQ(FIIdHandle(f.io, &id), 0);
    EXPECT_NE(id, 0);
    std::remove(path.c_str());
}

TEST(Host, MemoryObjectsReportTheirNameAndBytes) {
    const char data[] = "abc";
    IOMemorySpec spec{data, 3, "some/dir.x/name.txt"};
    Opened f(IOSPEC_MEMORY, &spec);
    ASSERT_EQ(f.err, 0);
    char name[256];
    ASSERT_EQ(f.io->GetInfo(f.io, IOINFO_NAME, name), 0);
    EXPECT_STREQ(name, "name.txt");
    char buf[8];
    uint32_t got = 0;
    ASSERT_EQ(f.io->Read(f.io, buf, 8, &got), 0);
    EXPECT_EQ(got, 3u);

    IOMemorySpec unnamed{data, 3, nullptr};
    Opened g(IOSPEC_MEMORY, &unnamed);
    ASSERT_EQ(g.err, 0);
    ASSERT_EQ(g.io->GetInfo(g.io, IOINFO_NAME, name), 0);
    EXPECT_STREQ(name, "");

    IOMemorySpec empty{nullptr, 0, "empty"};
    Opened e(IOSPEC_MEMORY, &empty);
    EXPECT_EQ(e.err, 0);
    Opened bad(IOSPEC_MEMORY, nullptr);
    EXPECT_NE(bad.err, 0);
    Opened unknown(42, data);
    EXPECT_NE(unknown.err, 0);
}

TEST(Host, OptionStore) {
    EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);  // none until the application sets one
    UTOptionSet *set = UTCreateOptionSet();
    uint32_t value = 9, size = 4;
    EXPECT_NE(UTGetOption(set, FIOPT_IDFLAGS, &value, &size), 0);
    EXPECT_EQ(UTSetOption(set, FIOPT_IDFLAGS, 1), 0);
    EXPECT_EQ(UTSetOption(set, FIOPT_IDFLAGS, 5), 0);
    EXPECT_EQ(UTGetOption(set, FIOPT_IDFLAGS, &value, &size), 0);
    EXPECT_EQ(value, 5u);
    size = 2;
    EXPECT_NE(UTGetOption(set, FIOPT_IDFLAGS, &value, &size), 0);  // too small for the value
    UTSetGlobalOptionSet(set);
    EXPECT_EQ(UTGetGlobalOptionSet(), set);
    UTFreeOptionSet(set);
    EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);  // never left dangling
}

TEST(Host, StringTableAnswersOnlyNameKeys) {
    char buf[64];
    EXPECT_EQ(UTGetString(0x10000 | 1999, buf, sizeof buf, 0), 0);
    EXPECT_EQ(UTGetString(0x10000 | 4022, buf, sizeof buf, 0), 0);
    EXPECT_NE(UTGetString(1999, buf, sizeof buf, 0), 0);
    EXPECT_NE(UTGetString(0x10000 | 12, buf, sizeof buf, 0), 0);
    EXPECT_NE(UTGetString(0x10000 | 1999, buf, 0, 0), 0);
    char tiny[3];
    EXPECT_EQ(UTGetString(0x10000 | 1999, tiny, sizeof tiny, 0), 0);
    EXPECT_EQ(std::strlen(tiny), 2u);
}

}  // namespace
