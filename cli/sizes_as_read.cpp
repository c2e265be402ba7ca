#include "sizes_as_read.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <iterator>

namespace fid {
namespace {

// File systems that store files: a regular file's size is what a read
// finds. procfs, sysfs and their kind make their files' bytes when read and
// give sizes of 0 or 4096 whatever they hold; anything not named here is
// taken to be of that kind.
constexpr unsigned long kStoringFileSystems[] = {
    EXT4_SUPER_MAGIC,  XFS_SUPER_MAGIC,      BTRFS_SUPER_MAGIC, TMPFS_MAGIC,       OVERLAYFS_SUPER_MAGIC,
    F2FS_SUPER_MAGIC,  SQUASHFS_MAGIC,       ISOFS_SUPER_MAGIC, MSDOS_SUPER_MAGIC, NFS_SUPER_MAGIC,
    UDF_SUPER_MAGIC,   EROFS_SUPER_MAGIC_V1,
#ifdef EXFAT_SUPER_MAGIC
    EXFAT_SUPER_MAGIC,
#endif
};

bool StoresFiles(unsigned long type) {
    return std::find(std::begin(kStoringFileSystems), std::end(kStoringFileSystems), type) !=
           std::end(kStoringFileSystems);
}

// The last device asked about on this thread: a walk stays on one file
// system for long stretches.
struct LastAnswer {
    bool known = false;
    dev_t dev = 0;
    bool asRead = false;
};
thread_local LastAnswer last;

}  // namespace

bool SizesAreAsRead(int folderFd, dev_t dev) {
    if (last.known && last.dev == dev) return last.asRead;
    struct statfs fs;
    if (::fstatfs(folderFd, &fs) != 0) return false;
    last = {true, dev, StoresFiles(static_cast<unsigned long>(fs.f_type))};
    return last.asRead;
}

}  // namespace fid
