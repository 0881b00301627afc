# Build settings and helper functions shared by every folder of the kit.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(OSTRAKINE_WERROR "Treat warnings as errors" OFF)
option(OSTRAKINE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OSTRAKINE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(OSTRAKINE_BUILD_TESTS "Build the tests" ON)
option(OSTRAKINE_BUILD_BENCHMARKS "Build the benchmark programs" ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

add_compile_options(-Wall -Wextra)
# mold links the many test programs several times faster than the default linker.
find_program(OSTRAKINE_MOLD mold)
if(OSTRAKINE_MOLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=mold OSTRAKINE_HAVE_MOLD)
    if(OSTRAKINE_HAVE_MOLD)
        add_link_options(-fuse-ld=mold)
    endif()
endif()
if(OSTRAKINE_WERROR)
    add_compile_options(-Werror)
endif()
if(OSTRAKINE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(OSTRAKINE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "OSTRAKINE_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzzers.txt" "")
endif()
add_custom_target(fuzzers)

# ostrakine_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable registered with CTest. Tests run from the build folder and find
# their fixtures through OSTRAKINE_TEST_DATA (the source folder's data/) and the executables
# through OSTRAKINE_BIN_DIR.
function(ostrakine_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(OSTRAKINE_FUZZ)
        return()
    endif()
    find_package(GTest REQUIRED)
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${T_NAME} PRIVATE
        OSTRAKINE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
        OSTRAKINE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        OSTRAKINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Window tests draw text; the font library's process-long caches are not leaks of ours.
    set(lsan "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${lsan}")
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# ostrakine_add_fuzzer(NAME name SOURCES ... LIBS ... CORPUS dir)
# A libFuzzer entry point (LLVMFuzzerTestOneInput). In a fuzz build it becomes a libFuzzer
# executable listed in fuzzers.txt (name and seed corpus) for scripts/test.sh to run; in an
# ordinary build it is linked with a small driver that feeds every file of the corpus once,
# registered as a test, so the seeds stay a regression suite.
function(ostrakine_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    add_dependencies(fuzzers ${F_NAME})
    if(OSTRAKINE_FUZZ)
        target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
        file(APPEND "${CMAKE_BINARY_DIR}/fuzzers.txt" "${CMAKE_BINARY_DIR}/fuzz/${F_NAME} ${F_CORPUS}\n")
    else()
        target_sources(${F_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz_driver.cpp")
        add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME} ${F_CORPUS})
        # As the tests: windowed targets draw offscreen, and the font library's process-long
        # caches are not leaks of ours.
        set_tests_properties(${F_NAME}_corpus PROPERTIES TIMEOUT 300 ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    endif()
endfunction()

# ostrakine_add_benchmark(NAME name SOURCES ... LIBS ...)
# A benchmark program that prints its figures; built into bin/bench, never run as a test.
function(ostrakine_add_benchmark)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(OSTRAKINE_FUZZ)
        return()
    endif()
    add_executable(${B_NAME} ${B_SOURCES})
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
    set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin/bench")
endfunction()
