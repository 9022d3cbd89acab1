#pragma once
// Where a file about to be written really is: the name of an output file
// walked one component at a time, each symbolic link read and followed here
// rather than by the system, so that the rules below hold whatever the
// system's own settings are.
//
// Protected links: a symbolic link that sits in a sticky folder that everyone
// may write (such as /tmp) is followed only when its owner is the user or the
// folder's owner. A link planted there by anybody else is refused, so it can
// never make a save write outside that folder.
//
// Standard output and standard error: "/dev/stdout", "/dev/stderr",
// "/dev/fd/N" and "/proc/self/fd/N" name the open descriptor N of this
// process, wherever the links lead (a pipe, a terminal, a file opened for
// appending), and are written through it. Descriptors above 2 count only
// when open for writing on a file or a pipe.

#include <sys/stat.h>

#include <string>

namespace tarvik {

// Whether two statuses are of the same file (device and inode).
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct TOutputTarget {
  // An open descriptor of this process named by the path, or -1.
  int Descriptor = -1;

  // Otherwise: the folder that holds the last name (an O_PATH descriptor,
  // owned by this object), the last name (never a link, "." or ".."), and
  // what is there now.
  int FolderFd = -1;
  std::string Name;
  bool Exists = false;
  struct stat Status {};        // the name's own status (lstat) when it exists
  struct stat FolderStatus {};  // the folder's status

  TOutputTarget() = default;
  TOutputTarget(TOutputTarget&& other) noexcept;
  TOutputTarget& operator=(TOutputTarget&&) = delete;
  TOutputTarget(const TOutputTarget&) = delete;
  ~TOutputTarget();
};

// Walks path. Raises EFCreateError with path when the walk cannot lead to a
// file that could be created or written: an empty name, one with a NUL, one
// of PATH_MAX bytes or more, a component longer than NAME_MAX, a missing
// folder or one that may not be searched, a name of a folder (a trailing "/"
// included), more than 40 links, a link refused by the protected-links rule,
// "/dev/fd/N" for a descriptor that is closed or not writable.
TOutputTarget ResolveOutputPath(const std::string& path);

// True when an object owned by ownerUid inside a folder with status folder
// is protected from the user: the folder is sticky and everyone may write
// it, and ownerUid is neither the user (the effective user) nor the folder's
// owner. The rule of protected links, also applied to pipes and to files
// that would be written in place.
bool IsProtectedFromUser(const struct stat& folder, uid_t ownerUid);

}  // namespace tarvik
