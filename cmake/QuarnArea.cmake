include(${CMAKE_CURRENT_LIST_DIR}/QuarnUnity.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QuarnPch.cmake)

# Of the batches among <sources...> (cmake/QuarnUnity.cmake), those
# holding the JSON library go to <heavy-var>, the others to <light-var>.
# Sources compiled alone for settings of their own are in neither: their
# definitions could change what the standard headers declare.
function(quarn_split_heavy heavy_var light_var)
  set(_heavy "")
  set(_light "")
  foreach(src IN LISTS ARGN)
    get_source_file_property(_is_heavy "${src}" QUARN_UNITY_HEAVY)
    if(_is_heavy STREQUAL "NOTFOUND")
      continue()
    elseif(_is_heavy)
      list(APPEND _heavy "${src}")
    else()
      list(APPEND _light "${src}")
    endif()
  endforeach()
  set(${heavy_var} ${_heavy} PARENT_SCOPE)
  set(${light_var} ${_light} PARENT_SCOPE)
endfunction()

# One static library per area: quarn_<area>, built from every .cpp under
# src/<area>/ (sub-folders included). Public include root is src/, so code
# includes "<area>/Header.h".
# EXCLUDE names sub-folders that are libraries of their own.
function(quarn_area name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(d IN LISTS A_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${d}/")
  endforeach()
  quarn_unity_sources(_srcs quarn_${name} ${_srcs})
  add_library(quarn_${name} STATIC ${_srcs})
  # The batches compile with the standard headers precompiled, those
  # holding the JSON library with it too (src/CMakeLists.txt).
  quarn_split_heavy(_heavy _light ${_srcs})
  quarn_pch_use(quarn_${name} src_json ${_heavy})
  quarn_pch_use(quarn_${name} src ${_light})
  target_include_directories(quarn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(quarn_${name} PRIVATE ${QUARN_WARNINGS})
  foreach(d IN LISTS A_DEPS)
    target_link_libraries(quarn_${name} PUBLIC quarn_${d})
  endforeach()
  if(A_LIBS)
    target_link_libraries(quarn_${name} PUBLIC ${A_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(quarn_${name} PRIVATE ${A_PRIVATE_LIBS})
  endif()
endfunction()

# One test executable per area: test_<area>, from every .cpp under
# tests/<area>/, linked against the area's library and gtest/gmock.
# DIR names the folder under tests/ when it is not <area> (an area's
# sub-library: tests/services/console for test_services_console).
function(quarn_area_tests name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${name})
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  # Folders of sub-libraries' own test programs (QUARN_SUBAREA_TEST_DIRS,
  # tests/CMakeLists.txt) stay out of the area's program.
  foreach(d IN LISTS QUARN_SUBAREA_TEST_DIRS)
    if(NOT d STREQUAL A_DIR)
      list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${d}/")
    endif()
  endforeach()
  if(QUARN_TSAN)
    # Only the threaded tests (tests/ThreadedTests.cmake) and the folder's
    # helper sources, those without tests of their own.
    set(_kept "")
    set(_threaded "")
    foreach(src IN LISTS _srcs)
      file(RELATIVE_PATH _rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
      if(_rel IN_LIST QUARN_THREADED_TESTS)
        list(APPEND _kept "${src}")
        list(APPEND _threaded "${src}")
      else()
        file(STRINGS "${src}" _tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(" LIMIT_COUNT 1)
        if(NOT _tests)
          list(APPEND _kept "${src}")
        endif()
      endif()
    endforeach()
    if(NOT _threaded)
      return()
    endif()
    set(_srcs ${_kept})
  endif()
  if(NOT _srcs)
    return()
  endif()
  quarn_unity_sources(_srcs test_${name} ${_srcs})
  add_executable(test_${name} ${_srcs})
  target_link_libraries(test_${name} PRIVATE quarn_test_flags quarn_${name} ${A_LIBS}
                        GTest::gmock GTest::gtest_main Threads::Threads)
  # The tests' compiled headers (tests/CMakeLists.txt): gtest and the
  # standard headers, with the JSON library for the batches holding it.
  quarn_split_heavy(_heavy _light ${_srcs})
  quarn_pch_use(test_${name} test_json ${_heavy})
  quarn_pch_use(test_${name} test ${_light})
  if(NOT QUARN_TSAN)
    # Fails the tests that start threads but are missing from the list
    # (compiled once, tests/CMakeLists.txt).
    target_sources(test_${name} PRIVATE $<TARGET_OBJECTS:quarn_thread_audit>)
  endif()
  # A long program runs as several ctest entries, each a share of its tests
  # (gtest's sharding), so that CTest runs the shares side by side.
  set(_shards 1)
  if(DEFINED QUARN_TEST_SHARDS_${name})
    set(_shards ${QUARN_TEST_SHARDS_${name}})
  endif()
  # The C library keeps the stacks of ended threads for new ones up to
  # 40 MiB only: the test worlds start and stop a score of pool workers per
  # test, and each stack past that cache was unmapped and mapped again, a
  # flush of every core's address cache each time and a good part of the
  # run's system time. A larger cache keeps them (it holds only what the
  # ended threads had touched); what the tests do and check is the same.
  set(_env "GLIBC_TUNABLES=glibc.pthread.stack_cache_size=1073741824")
  if(_shards LESS 2)
    add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # QUARN_TEST_COST_<area> (tests/CMakeLists.txt): the longer programs
    # start before the short ones.
    set(_cost 0)
    if(DEFINED QUARN_TEST_COST_${name})
      set(_cost ${QUARN_TEST_COST_${name}})
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 COST ${_cost} ENVIRONMENT "${_env}")
  else()
    math(EXPR _last "${_shards} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME ${name}.${i} COMMAND test_${name} --gtest_brief=1
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      # Started first: they are the long pole of a run.
      set_tests_properties(${name}.${i} PROPERTIES TIMEOUT 900 COST 1000
                           ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
endfunction()
