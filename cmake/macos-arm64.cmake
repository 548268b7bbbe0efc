# arm64 macOS from a Linux machine, with Zig's clang: it brings macOS's C headers and links
# Mach-O without Apple's SDK (capraz/zig-arac). What the target needs beyond that, Boost's
# and libcurl's headers and a GoogleTest built for it, comes from CMAKE_FIND_ROOT_PATH, which
# capraz/macos.sh sets up and passes; nothing is looked up in the build machine's own folders.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)

get_filename_component(_zig "${CMAKE_CURRENT_LIST_DIR}/../capraz/bin" ABSOLUTE)
set(CMAKE_C_COMPILER "${_zig}/cc")
set(CMAKE_CXX_COMPILER "${_zig}/c++")
set(CMAKE_ASM_COMPILER "${_zig}/cc")
set(CMAKE_AR "${_zig}/ar" CACHE FILEPATH "")
set(CMAKE_RANLIB "${_zig}/ranlib" CACHE FILEPATH "")
# The target is set by the compiler itself; no SDK to look for.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Strips the release executables as Apple's strip does on a Mac; binutils can't read Mach-O.
find_program(CMAKE_STRIP NAMES llvm-strip llvm-strip-14 REQUIRED)
