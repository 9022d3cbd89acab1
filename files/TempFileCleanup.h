#pragma once
// Named temporary files that a save leaves nowhere, also when a signal ends
// the process meanwhile.
//
// The first registration installs a handler for every signal that a handler
// may catch and whose default action ends the process: SIGHUP, SIGINT,
// SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGIO,
// SIGSTKFLT, SIGPWR, the real-time signals, and those that also dump core:
// SIGQUIT, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS. Only where the action is still the default one: an
// ignored signal stays ignored (tarvik-convert ignores SIGPIPE), a handler
// installed before stays in place (a sanitizer's, a test framework's). The
// handler removes every file this process registered, restores the default
// action and raises the signal again, so the process ends as it would have
// without the handler: with the same signal, and with a core dump where the
// signal's default action makes one.
//
// SIGKILL cannot be caught: a save that must survive it keeps its data in a
// file without a name until the end (O_TMPFILE), which the system removes
// itself. Where the file system has none, SIGKILL (or a power loss) leaves
// the named temporary file behind.

namespace tarvik {

class TTempFileCleanup {
 public:
  // Registers name inside the folder folderFd, which stays open until the
  // object is destroyed. Up to a handful of files at once; beyond that a
  // file is not registered (it is still removed on every ordinary path). A
  // child process forked meanwhile removes nothing when a signal ends it.
  TTempFileCleanup(int folderFd, const char* name);
  // Unregisters; the file itself is the caller's to remove.
  ~TTempFileCleanup();
  TTempFileCleanup(const TTempFileCleanup&) = delete;
  TTempFileCleanup& operator=(const TTempFileCleanup&) = delete;

 private:
  int slot_;
};

}  // namespace tarvik
