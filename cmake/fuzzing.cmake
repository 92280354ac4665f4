# Fuzz targets (preset "fuzz"): every source is built with -fsanitize=fuzzer-no-link,address,
# undefined (CMakePresets.json), and each target links libFuzzer's main.
#
# pendalo_add_fuzzer(<name> SOURCES ... LIBS ... [BENCH_RUNS n])
# Builds fuzzers/fuzz_<name> from its sources (one `pendalo::fuzz::exercise`, see
# fuzzing/fuzz_target.hpp) and the shared entry point. Its seeds are corpus/<name>/ and its
# dictionary <name>.dict beside the CMakeLists.txt that adds it (a dictionary only where the input
# has keywords). The target gets a ctest entry fuzz.<name>, a short run on its corpus for the test
# command, and a line in fuzzers.txt, from which bench/fuzz/run.sh runs it BENCH_RUNS times
# (default 1,000,000).
set(PENDALO_FUZZ_SECONDS 4 CACHE STRING "How long the test command runs each fuzz target")
set(PENDALO_FUZZ_LIST "${CMAKE_BINARY_DIR}/fuzzers.txt")
file(WRITE "${PENDALO_FUZZ_LIST}" "")

add_library(pendalo_fuzz_main STATIC "${CMAKE_CURRENT_LIST_DIR}/fuzzing/fuzz_main.cpp")
target_include_directories(pendalo_fuzz_main PUBLIC "${CMAKE_CURRENT_LIST_DIR}/fuzzing")
target_link_options(pendalo_fuzz_main INTERFACE -fsanitize=fuzzer)
set(PENDALO_FUZZ_RUNNER "${CMAKE_CURRENT_LIST_DIR}/fuzzing/run_fuzzer.sh")

function(pendalo_add_fuzzer name)
  cmake_parse_arguments(F "" "BENCH_RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_BENCH_RUNS)
    set(F_BENCH_RUNS 1000000)
  endif()
  set(target fuzz_${name})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE pendalo_fuzz_main ${F_LIBS} pendalo_warnings)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
  set(seeds "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
  set(dict "${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict")
  if(NOT EXISTS "${seeds}")
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus in ${seeds}")
  endif()
  if(NOT EXISTS "${dict}")
    set(dict "-")
  endif()
  add_test(NAME fuzz.${name}
           COMMAND bash "${PENDALO_FUZZ_RUNNER}" "${CMAKE_BINARY_DIR}/fuzzers/${target}" "${seeds}"
                   "${dict}" "${CMAKE_BINARY_DIR}/fuzz-runs/${name}"
                   -max_total_time=${PENDALO_FUZZ_SECONDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" TIMEOUT 120)
  file(APPEND "${PENDALO_FUZZ_LIST}"
       "${name}\t${F_BENCH_RUNS}\t${CMAKE_BINARY_DIR}/fuzzers/${target}\t${seeds}\t${dict}\n")
endfunction()
