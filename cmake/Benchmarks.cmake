# Benchmarks (Google Benchmark): one file per hot path.

find_package(benchmark REQUIRED)
file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(bench_sources)
    add_executable(corvane_bench ${bench_sources})
    corvane_strict_warnings(${bench_sources})
    target_link_libraries(corvane_bench PRIVATE corvane_headless corvane_test_support benchmark::benchmark_main)
endif()
