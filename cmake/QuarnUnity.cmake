# Batched compile units ("unity" builds): with QUARN_UNITY on, the sources
# of each library and test program are compiled in batches of up to
# QUARN_UNITY_BATCH files, each batch one generated file that includes its
# sources by their path below the checkout. The generated files name no
# absolute path, so a clone in another folder produces the same compile
# commands and reuses the cache.
#
# The libraries of src/ and the test programs (QUARN_UNITY_SCOPE "target",
# set in src/ and tests/) batch across their folders, folder after folder
# in path order: most folders of src/ hold a handful of sources, and each
# batch parses our common headers once (a third of the batches, about a
# fifth less compile time). A new file reshuffles the batches after it in
# its library. The benchmarks' batches never cross a folder.
#
# Sources of one batch share one translation unit: file-local names
# (anonymous namespaces, static functions, macros) must not clash within a
# library or test program; a using-directive at file scope reaches the
# files after it in its batch (see docs/BUILD-SPEED.md).
option(QUARN_UNITY "Compile sources in batches of one folder (CI does)" OFF)
# 16 took a quarter less compile CPU than 8 (each batch parses our widely
# used headers once); 32 a fifth less than 16: cold AddressSanitizer
# builds back to back (-j6, cache off, load 11-16 on 8 cores) took
# 1,514 + 246 s (545 s wall) at 16 and 1,208 + 200 s (401 s wall) at 32.
# A changed file recompiles its batch of up to 32; the largest batch
# (tests/social, 29 sources) took 131 s of that loaded build and ended last.
set(QUARN_UNITY_BATCH 32 CACHE STRING "Most sources in one batch of a unity build")
# Sources that include one of these headers go first in their folder's
# batches, so that the few batches holding them parse them (the JSON
# library costs a batch 4-5 s at -O0) and the others do not. Headers of
# the checkout that include one of them, directly or through other
# headers, count as heavy too (quarn_unity_heavy_regex below).
set(QUARN_UNITY_HEAVY_INCLUDES "nlohmann/json\\.hpp")

# quarn_unity_heavy_regex(<out-var>): QUARN_UNITY_HEAVY_INCLUDES widened
# by the names of the headers under src/ and tests/ that carry a heavy
# header, however deep (matched by file name: a clash of names only moves
# a source into a heavy batch). Computed once per configuration.
function(quarn_unity_heavy_regex out)
  get_property(_done GLOBAL PROPERTY QUARN_UNITY_HEAVY_REGEX SET)
  if(_done)
    get_property(_regex GLOBAL PROPERTY QUARN_UNITY_HEAVY_REGEX)
    set(${out} "${_regex}" PARENT_SCOPE)
    return()
  endif()
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
  set(_names "")
  set(_index 0)
  foreach(h IN LISTS _headers)
    file(STRINGS "${h}" _inc_${_index} REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(_name_${_index} "${h}" NAME)
    list(APPEND _names ${_index})
    math(EXPR _index "${_index} + 1")
  endforeach()
  set(_regex "${QUARN_UNITY_HEAVY_INCLUDES}")
  set(_grew TRUE)
  while(_grew)
    set(_grew FALSE)
    set(_left "")
    foreach(i IN LISTS _names)
      set(_hit FALSE)
      foreach(line IN LISTS _inc_${i})
        if(line MATCHES "[<\"]([^>\"]*/)?(${_regex})[>\"]")
          set(_hit TRUE)
          break()
        endif()
      endforeach()
      if(_hit)
        string(REPLACE "." "\\." _escaped "${_name_${i}}")
        string(APPEND _regex "|${_escaped}")
        set(_grew TRUE)
      else()
        list(APPEND _left ${i})
      endif()
    endforeach()
    set(_names ${_left})
  endwhile()
  set_property(GLOBAL PROPERTY QUARN_UNITY_HEAVY_REGEX "${_regex}")
  set(${out} "${_regex}" PARENT_SCOPE)
endfunction()

# quarn_unity_sources(<out-var> <target> <sources...>): the sources to give
# the target (the batch files when QUARN_UNITY is on).
function(quarn_unity_sources out target)
  if(NOT QUARN_UNITY OR QUARN_UNITY_BATCH LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  # A source with compile settings of its own is compiled alone.
  set(_srcs "")
  set(_result "")
  foreach(src IN LISTS ARGN)
    get_source_file_property(_defs "${src}" COMPILE_DEFINITIONS)
    get_source_file_property(_opts "${src}" COMPILE_OPTIONS)
    if(_defs OR _opts)
      list(APPEND _result "${src}")
    else()
      list(APPEND _srcs "${src}")
    endif()
  endforeach()
  # Folder by folder, the sources that include a heavy header first.
  quarn_unity_heavy_regex(_heavy_regex)
  set(_keyed "")
  set(_heavy_srcs "")
  foreach(src IN LISTS _srcs)
    get_filename_component(_srcdir "${src}" DIRECTORY)
    file(STRINGS "${src}" _heavy LIMIT_COUNT 1
         REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*/)?(${_heavy_regex})[>\"]")
    if(_heavy)
      list(APPEND _keyed "${_srcdir}|0|${src}")
      list(APPEND _heavy_srcs "${src}")
    else()
      list(APPEND _keyed "${_srcdir}|1|${src}")
    endif()
  endforeach()
  list(SORT _keyed)
  set(_srcs "")
  foreach(k IN LISTS _keyed)
    string(REGEX REPLACE "^[^|]*\\|[01]\\|" "" _src "${k}")
    list(APPEND _srcs "${_src}")
  endforeach()
  set(_batch_heavy FALSE)
  set(_batches "")
  set(_dir "")
  set(_count 0)
  set(_index 0)
  set(_body "")
  set(_dirbase "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
  foreach(src IN LISTS _srcs ITEMS "<end>")
    if(src STREQUAL "<end>")
      set(_srcdir "<end>")
    elseif(QUARN_UNITY_SCOPE STREQUAL "target")
      set(_srcdir "")
    else()
      get_filename_component(_srcdir "${src}" DIRECTORY)
    endif()
    if(_count GREATER 0 AND (NOT _srcdir STREQUAL _dir OR _count EQUAL QUARN_UNITY_BATCH))
      if(_count EQUAL 1)
        set(_file "${_first}")  # alone in its folder: compiled as it is
      else()
        set(_file "${_dirbase}/batch_${_index}.cpp")
        # Written only when it changes, so an unchanged batch is not rebuilt.
        file(CONFIGURE OUTPUT "${_file}" CONTENT "${_body}" @ONLY)
        list(APPEND _batches "${_file}")
        math(EXPR _index "${_index} + 1")
      endif()
      list(APPEND _result "${_file}")
      # Marked for the compiled header of the heavy library (cmake/QuarnPch.cmake).
      set_source_files_properties("${_file}" PROPERTIES QUARN_UNITY_HEAVY "${_batch_heavy}")
      set(_count 0)
      set(_body "")
      set(_batch_heavy FALSE)
    endif()
    if(src STREQUAL "<end>")
      break()
    endif()
    set(_dir "${_srcdir}")
    if(_count EQUAL 0)
      set(_first "${src}")
    endif()
    if(src IN_LIST _heavy_srcs)
      set(_batch_heavy TRUE)
    endif()
    file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${src}")
    string(APPEND _body "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
  endforeach()
  # Batch files left over from a larger source list are removed.
  file(GLOB _old "${_dirbase}/batch_*.cpp")
  foreach(f IN LISTS _old)
    if(NOT f IN_LIST _batches)
      file(REMOVE "${f}")
    endif()
  endforeach()
  # The batches include their sources relative to the checkout's root.
  if(_batches)
    # A class of one source that holds a type of that source's anonymous
    # namespace is sound; in a batch GCC would warn about it as if the
    # source were a header.
    set(_opts "")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set(_opts "-Wno-subobject-linkage")
    endif()
    set_source_files_properties(${_batches} PROPERTIES INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}"
                                COMPILE_OPTIONS "${_opts}")
  endif()
  # Edits of a source rebuild its batch (the compiler's dependency file
  # records the include); new or removed sources re-run the configuration
  # through the globs.
  set(${out} ${_result} PARENT_SCOPE)
endfunction()
