# Precompiled headers for the batched builds (QUARN_PCH, on with
# QUARN_UNITY; README "Build speed"). A compiled header holds third-party
# headers only: its main file is an installed header (gtest.h, the JSON
# library, the standard string header) and the other headers are forced in
# with -include, so it names no file of the checkout or of the build
# folder. ccache then hands the same compiled header to a clone in another
# folder, the compiler there can still read it (its files exist at the
# same paths), and the sources that use it hit the cache in that clone too.
# The sources still include what they use: a build without them
# (QUARN_PCH=OFF) compiles as well.
option(QUARN_PCH "Precompile the third-party headers of batched builds (clang)" ${QUARN_UNITY})
if(QUARN_PCH AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(STATUS "QUARN_PCH: the compiled headers need clang; building without them")
  set(QUARN_PCH OFF)
endif()

# The standard headers most of our sources include.
set(QUARN_PCH_STD_HEADERS
    algorithm atomic chrono condition_variable cstdint cstdlib cstring deque
    filesystem fstream functional future map memory mutex optional set
    sstream stdexcept string string_view thread unordered_map utility vector)

# quarn_pch(<name> <flags-target> <main-header> [<forced-header>...]):
# target quarn_pch_<name> compiles <main-header> (found on the include
# path or the compiler's own, e.g. gtest/gtest.h or string) with the
# compile settings of <flags-target> and the forced headers;
# QUARN_PCH_<name> (set in the caller's scope) is the compiled header's
# path. The users must compile with the same language and sanitizer
# settings.
function(quarn_pch name flags main)
  unset(_main_file)
  find_file(_main_file ${main} PATHS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} REQUIRED NO_CACHE)
  add_library(quarn_pch_${name} OBJECT "${_main_file}")
  set_source_files_properties("${_main_file}" PROPERTIES LANGUAGE CXX)
  target_link_libraries(quarn_pch_${name} PRIVATE ${flags})
  # No file times in the compiled header: another clone's files have others.
  # With -fpch-codegen the inline functions and template instances the
  # compiled header holds are compiled once, into its code object (below),
  # instead of again in every source using it: the sanitizer builds spend
  # most of a test batch's code generation on gtest, the JSON library and
  # the standard containers.
  set(_opts "-xc++-header" "SHELL:-Xclang -fno-pch-timestamp" -fpch-instantiate-templates -fpch-codegen)
  foreach(h IN LISTS ARGN)
    list(APPEND _opts "SHELL:-include ${h}")
  endforeach()
  target_compile_options(quarn_pch_${name} PRIVATE ${_opts})
  # The compiled header is the object CMake makes of the main header (a
  # wrong path here fails the build: nothing would make the file).
  string(REGEX REPLACE "^/" "" _rel "${_main_file}")
  set(_pch "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/quarn_pch_${name}.dir/${_rel}.o")
  set(QUARN_PCH_${name} "${_pch}" PARENT_SCOPE)
  # The code object: the compiled header compiled as a unit of its own,
  # with the code generation settings of the build (build type, sanitizers,
  # the directory's options; the language settings come from the compiled
  # header itself). Every program using the compiled header links it
  # (quarn_pch_use); its definitions are weak, so the copy each library
  # carries never clashes (they are weakened after the compile, below).
  # ccache cannot cache this step.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _type)
  separate_arguments(_code_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_type}}")
  get_directory_property(_dir_opts COMPILE_OPTIONS)
  set(_code "${_pch}.code.o")
  # Its definitions are made weak: an optimised build defines the run-time
  # type records of the fundamental types (void, std::nullptr_t, ...) in
  # the code object of every compiled header that reaches <cxxabi.h>
  # (gtest.h does), and a program linking two such code objects would
  # define them twice.
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "QUARN_PCH: the code objects of the compiled headers need objcopy")
  endif()
  add_custom_command(OUTPUT "${_code}"
    COMMAND ${CMAKE_CXX_COMPILER} ${_code_flags} ${_dir_opts} -xast -c "${_pch}" -o "${_code}"
    COMMAND ${CMAKE_OBJCOPY} --weaken "${_code}"
    DEPENDS "${_pch}" quarn_pch_${name}
    COMMENT "Building the code of compiled header ${name}"
    VERBATIM)
  add_custom_target(quarn_pch_${name}_code DEPENDS "${_code}")
  # What the code objects call but no library defines (QuarnPchLinks.cpp),
  # compiled once per build.
  if(NOT TARGET quarn_pch_links)
    add_library(quarn_pch_links OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuarnPchLinks.cpp)
    target_compile_options(quarn_pch_links PRIVATE ${QUARN_WARNINGS})
  endif()
  set(QUARN_PCH_CODE_${name} "${_code}" PARENT_SCOPE)
endfunction()

# quarn_pch_use(<target> <pch-name> <sources...>): the sources of <target>
# compile with compiled header <pch-name> (nothing when it is empty or the
# build has none). The compiler's dependency lists name the compiled
# header's headers but not the file itself, so the sources depend on it.
function(quarn_pch_use target name)
  if(NOT name OR NOT TARGET quarn_pch_${name} OR NOT ARGN)
    return()
  endif()
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -include-pch "${QUARN_PCH_${name}}")
  set_property(SOURCE ${ARGN} APPEND PROPERTY OBJECT_DEPENDS "${QUARN_PCH_${name}}")
  add_dependencies(${target} quarn_pch_${name} quarn_pch_${name}_code)
  # What the sources leave to the compiled header's code object.
  get_target_property(_linked ${target} QUARN_PCH_CODE_LINKED)
  if(NOT _linked)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:quarn_pch_links>)
    set(_linked "")
  endif()
  if(NOT name IN_LIST _linked)
    target_sources(${target} PRIVATE "${QUARN_PCH_CODE_${name}}")
    set_property(TARGET ${target} APPEND PROPERTY QUARN_PCH_CODE_LINKED ${name})
  endif()
endfunction()
