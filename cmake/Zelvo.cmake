# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order.
function(zelvo_add_subfolders DIR)
  file(GLOB children RELATIVE ${DIR} CONFIGURE_DEPENDS ${DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${DIR}/${child} AND EXISTS ${DIR}/${child}/CMakeLists.txt
       AND NOT child STREQUAL "support")
      add_subdirectory(${DIR}/${child})
    endif()
  endforeach()
endfunction()

# Test code itself needs no heavy optimisation; the libraries it tests keep theirs.
function(zelvo_test_compile_options NAME)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    if(ZELVO_SANITIZE AND NOT ZELVO_SANITIZE_TEST_CODE)
      target_compile_options(${NAME} PRIVATE -O0)
    else()
      target_compile_options(${NAME} PRIVATE -O1)
    endif()
  endif()
endfunction()

# zelvo_add_library(NAME SOURCES ... LIBS ...)
# One static library per source folder; headers are included as "Folder/Header.h".
function(zelvo_add_library NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
endfunction()

# zelvo_add_test(NAME SOURCES ... LIBS ... [GUI] [TIMEOUT seconds] [LABELS ...])
# A GoogleTest program run by CTest, one CTest entry per test case, each in its own
# process with a temporary settings store, program folder and home (tests/support),
# labelled LABELS, or with the program's name. With ZELVO_TEST_WHOLE_PROGRAMS the
# program is one entry, its cases in one process, unless it is labelled program:
# the cases of the whole program each start their own X server and plotter.
function(zelvo_add_test NAME)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${NAME} ${ARG_SOURCES})
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  if(ARG_GUI)
    target_link_libraries(${NAME} PRIVATE zelvo_gui_test_main ${ARG_LIBS})
  else()
    target_link_libraries(${NAME} PRIVATE zelvo_test_main ${ARG_LIBS})
  endif()
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  zelvo_test_compile_options(${NAME})
  add_dependencies(${NAME} zelvo_data)
  # A case without a label of its own is labelled with its program, so a run
  # can choose programs (the discovered cases take one label only).
  if(NOT ARG_LABELS)
    set(ARG_LABELS ${NAME})
  endif()
  if(ZELVO_TEST_WHOLE_PROGRAMS AND NOT "program" IN_LIST ARG_LABELS)
    add_test(NAME ${NAME} COMMAND ${NAME})
    set_tests_properties(${NAME} PROPERTIES TIMEOUT 1800 LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${NAME}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${ARG_LABELS})
  endif()
endfunction()

# zelvo_add_bench(NAME SOURCES ... LIBS ...)
# A Google Benchmark program; bench/support gives it a temporary settings store and
# program folder.
function(zelvo_add_bench NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${NAME} PRIVATE benchmark::benchmark benchmark::benchmark_main zelvo_bench_support ${ARG_LIBS})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
