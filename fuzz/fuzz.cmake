# libFuzzer targets (clang only; the asan preset builds them): the
# save loader and the script parser, each with its corpus in tests/data/fuzz/.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the fuzz targets need clang (the asan preset sets it)")
endif()
add_executable(keyhole_fuzz_save fuzz/save_fuzz.cpp)
target_link_libraries(keyhole_fuzz_save PRIVATE keyhole_core)
target_link_options(keyhole_fuzz_save PRIVATE -fsanitize=fuzzer)
target_compile_definitions(keyhole_fuzz_save PRIVATE KEYHOLE_FUZZ_DATA="${CMAKE_SOURCE_DIR}/tests/data/fuzz")
add_executable(keyhole_fuzz_script fuzz/script_fuzz.cpp)
target_link_libraries(keyhole_fuzz_script PRIVATE keyhole_headless)
target_link_options(keyhole_fuzz_script PRIVATE -fsanitize=fuzzer)
