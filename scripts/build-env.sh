# Sourced by the build scripts from the checkout's root. ccache keys do
# not depend on where the checkout lies: paths below the checkout are
# hashed relative to it and the working directory is not hashed (the
# objects name no absolute path either: -ffile-prefix-map in
# CMakeLists.txt). A clone in another folder thus reuses what any other
# clone put in the cache.
export CCACHE_BASEDIR="$(pwd -P)"
export CCACHE_NOHASHDIR=true
# Depend mode: a miss compiles once and takes the include list from the
# compiler's dependency file instead of running the preprocessor first
# (a cold build saves a preprocessor run per compile); hits work as in
# direct mode, in any clone.
export CCACHE_DEPEND=true
# The test programs share a precompiled header (tests/CMakeLists.txt):
# ccache caches what uses it only with these. No source of ours uses the
# time macros, and a header changed in the middle of a compile is not a
# case a build needs to catch.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# One compiler for every build (the run command, the benchmarks and both
# test passes), so that what CI compiled is what the run command compiles.
# A build folder configured with another compiler is configured anew.
QUARN_COMPILERS=(-DCMAKE_C_COMPILER="$(command -v clang)" -DCMAKE_CXX_COMPILER="$(command -v clang++)")
export CC="$(command -v clang)" CXX="$(command -v clang++)"
# The compilers and the linker allocate a lot, and page faults are costly
# on the virtual machines CI runs on. With transparent huge pages in
# "madvise" mode (Debian's default) the C library asks for them only when
# told to: a cold ThreadSanitizer build took 15 % less CPU and wall with
# it. Only the build steps get it (`quarn_build cmake --build ...`); the
# programs the scripts run keep the allocator's defaults.
quarn_build() {
  GLIBC_TUNABLES="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}" "$@"
}
