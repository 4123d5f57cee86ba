# Fuzz targets, each a libFuzzer entry point over one input path, with its seed corpus in
# tests/fuzz/corpus/<name>. A fuzzing build links libFuzzer; every other build links a replay of
# the corpus instead and runs it as a test.

if(NOT CORVANE_FUZZ)
    add_library(corvane_corpus_replay OBJECT tests/fuzz/CorpusReplay.cpp)
    corvane_strict_warnings(tests/fuzz/CorpusReplay.cpp)
    target_link_libraries(corvane_corpus_replay PRIVATE corvane_juce)
    target_include_directories(corvane_corpus_replay PRIVATE ${CMAKE_SOURCE_DIR})
endif()

function(corvane_add_fuzz_target name source)
    corvane_strict_warnings(${source})
    if(CORVANE_FUZZ)
        add_executable(corvane_fuzz_${name} ${source})
        target_link_options(corvane_fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(corvane_fuzz_${name} ${source} $<TARGET_OBJECTS:corvane_corpus_replay>)
        add_test(NAME FuzzCorpus.${name} COMMAND corvane_fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
        set_tests_properties(FuzzCorpus.${name} PROPERTIES LABELS unit)
    endif()
    target_link_libraries(corvane_fuzz_${name} PRIVATE corvane_headless ${ARGN})
endfunction()

corvane_add_fuzz_target(state tests/fuzz/StateFuzzer.cpp)
corvane_add_fuzz_target(audio tests/fuzz/AudioInputFuzzer.cpp corvane_tools)
