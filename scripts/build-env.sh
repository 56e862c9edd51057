# Sourced by the build scripts from the checkout's root. ccache keys do
# not depend on where the checkout lies: paths below the checkout are
# hashed relative to it and the working directory is not hashed (the
# objects name no absolute path either: -ffile-prefix-map in
# CMakeLists.txt). A clone in another folder thus reuses what any other
# clone put in the cache.
export CCACHE_BASEDIR="$(pwd -P)"
export CCACHE_NOHASHDIR=true
