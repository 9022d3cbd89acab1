# Cross build for 64-bit ARM Linux on a Debian amd64 host, with Debian's
# cross compiler (g++-aarch64-linux-gnu) and the arm64 libraries installed
# beside the host's (multiarch: dpkg --add-architecture arm64). Programs run
# at build and test time (the tests, help2man's run of tarvik-convert, the
# icon writer) run under qemu's user-mode emulator.
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake
#
# scripts/test-arm64.sh installs what this needs and runs the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The arm64 libraries live in Debian's multiarch folders of /usr
# (/usr/lib/aarch64-linux-gnu, /usr/include/aarch64-linux-gnu).
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# qemu runs a program with the arm64 C library of multiarch, libc6:arm64
# (which every arm64 library installed depends on), dynamic loader included:
# no -L and no QEMU_LD_PREFIX. With -L /usr/aarch64-linux-gnu qemu would take
# the cross compiler's loader from there (libc6-arm64-cross, an older build)
# but libc.so.6 from multiarch, which it finds first; that mix hangs the
# first program that waits on a condition variable.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# Qt's build tools (moc, rcc, uic) are the host's own.
set(QT_HOST_PATH /usr)
