// Loaded with LD_PRELOAD into tarvik-convert to stand for a file system
// without unnamed temporary files (O_TMPFILE fails with EOPNOTSUPP, as on
// file systems that lack it), and, when TARVIK_SHIM_SIGNAL names a signal
// number, to have that signal arrive in the middle of a save: right after
// the first write to a regular file other than standard output and error.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool WantsTmpfile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

mode_t ModeOf(int flags, va_list& args) {
  return (flags & O_CREAT) != 0 || WantsTmpfile(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int Refused() {
  errno = EOPNOTSUPP;
  return -1;
}

bool signalled = false;

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (WantsTmpfile(flags)) return Refused();
  return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (WantsTmpfile(flags)) return Refused();
  return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (WantsTmpfile(flags)) return Refused();
  return Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (WantsTmpfile(flags)) return Refused();
  return Next<int (*)(int, const char*, int, ...)>("openat64")(dir, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  const ssize_t n = Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
  const char* signal = std::getenv("TARVIK_SHIM_SIGNAL");
  struct stat st;
  if (signal && !signalled && fd > 2 && n > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    signalled = true;
    ::kill(::getpid(), std::atoi(signal));
  }
  return n;
}

}  // extern "C"
