#pragma once
// Named temporary files that a save leaves nowhere, also when the process is
// ended meanwhile by SIGTERM, SIGINT or SIGHUP.
//
// The first registration installs a handler for each of those three signals
// whose action is still the default one (an ignored signal stays ignored, a
// program's own handler stays in place). The handler removes every
// registered file, restores the default action and raises the signal again,
// so the process ends as it would have without the handler. SIGKILL cannot
// be caught: a save that must survive it keeps its data in a file without a
// name until the end (O_TMPFILE), which the system removes itself.

namespace tarvik {

class TTempFileCleanup {
 public:
  // Registers name inside the folder folderFd, which stays open until the
  // object is destroyed. Up to a handful of files at once; beyond that a
  // file is not registered (it is still removed on every ordinary path).
  TTempFileCleanup(int folderFd, const char* name);
  // Unregisters; the file itself is the caller's to remove.
  ~TTempFileCleanup();
  TTempFileCleanup(const TTempFileCleanup&) = delete;
  TTempFileCleanup& operator=(const TTempFileCleanup&) = delete;

 private:
  int slot_;
};

}  // namespace tarvik
