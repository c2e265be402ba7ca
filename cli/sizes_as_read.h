// Whether a folder's file system gives its files the sizes that reading
// them agrees with, so that a walk may leave the size to be found when
// identification asks for it rather than look at every file.
#pragma once

#include <sys/types.h>

namespace fid {

// folderFd: the folder, open; dev: its device, by which the answer is
// kept for the next folder on the same file system.
bool SizesAreAsRead(int folderFd, dev_t dev);

}  // namespace fid
