# Warnings that every target of ours builds with.
function(lectern_warnings target)
  if(LECTERN_FUZZ)
    # The fuzz build uses clang, whose warning set differs; gcc keeps us strict.
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(LECTERN_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# lectern_library(name SOURCES ... DEPS ...): one static library per folder.
function(lectern_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lectern_warnings(${name})
endfunction()

# lectern_test(name SOURCES ... DEPS ...): one GoogleTest program, registered with ctest.
function(lectern_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LECTERN_FIXTURES="${LECTERN_FIXTURES}"
    LECTERN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    LECTERN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  lectern_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# in name order. Used by tests/, bench/, fuzz/ and msgbase/, where each folder
# (or format) brings its own targets.
function(lectern_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# lectern_bench(name SOURCES ... DEPS ...): a benchmark program that prints ratios.
function(lectern_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    LECTERN_FIXTURES="${LECTERN_FIXTURES}"
    LECTERN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  lectern_warnings(${name})
endfunction()

# lectern_fuzz(name SOURCES ... DEPS ...): a libFuzzer target (clang, LECTERN_FUZZ=ON).
function(lectern_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT LECTERN_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY LECTERN_FUZZ_TARGETS ${name})
endfunction()
