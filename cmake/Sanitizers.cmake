# Sanitizer builds instrument every source, JUCE's modules included, so that a report can follow a
# fault through the framework. Both are meant for a separate build directory.

set(CORVANE_SANITIZE "" CACHE STRING "Instrument the build: address (AddressSanitizer and UndefinedBehaviorSanitizer) or thread (ThreadSanitizer)")
set_property(CACHE CORVANE_SANITIZE PROPERTY STRINGS "" address thread)
if(CORVANE_SANITIZE STREQUAL "address")
    set(CORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(CORVANE_SANITIZE STREQUAL "thread")
    set(CORVANE_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT CORVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "CORVANE_SANITIZE must be empty, address or thread, not '${CORVANE_SANITIZE}'")
endif()
add_compile_options(${CORVANE_SANITIZER_FLAGS})
add_link_options(${CORVANE_SANITIZER_FLAGS})

# Fuzzing builds (libFuzzer, clang only) instrument every source the same way and add the fuzz
# targets; scripts/fuzz.sh configures one in its own build directory.
option(CORVANE_FUZZ "Build the libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer (clang only)" OFF)
if(CORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CORVANE_SANITIZE STREQUAL "")
        message(FATAL_ERROR "CORVANE_FUZZ needs clang and no CORVANE_SANITIZE")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
