# One place that sets warnings and sanitizers for every target of the project.
function(dustmarrow_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(DUSTMARROW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 optimising reports overlapping copies inside std::string that cannot happen (its bug
  # 105329); the release builds of every machine are optimised and keep -Werror.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  set(sanitizers "")
  if(DUSTMARROW_ADDRESS_SANITIZER)
    list(APPEND sanitizers address)
  endif()
  if(DUSTMARROW_UNDEFINED_SANITIZER)
    list(APPEND sanitizers undefined)
  endif()
  if(sanitizers)
    list(JOIN sanitizers "," joined)
    target_compile_options(${target} PRIVATE -fsanitize=${joined} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${joined})
    # The standard library's own checks as well: an empty optional read or an index past the end
    # of a container stops the test run instead of reading whatever lies there.
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
  endif()
  # Every library a fuzz target links is instrumented for the fuzzer's coverage; only the targets
  # themselves link its main (dustmarrow_add_fuzzer).
  if(DUSTMARROW_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# One test executable from its sources, linked with GoogleTest and registered with CTest.
function(dustmarrow_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  dustmarrow_set_options(${name})
  # A test that starts a built program starts it through the emulator of a build for another
  # machine (tests/support/program_command.h).
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  target_compile_definitions(${name} PRIVATE DUSTMARROW_EMULATOR="${emulator}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "DUSTMARROW_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
