#pragma once

#include <cstddef>
#include <cstdint>

// The entry points of a fuzz target, as libFuzzer calls them: every target defines the first and
// may define the second, for set-up that outlives the single inputs; without it the address of the
// weak declaration is null.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" __attribute__ ((weak)) int LLVMFuzzerInitialize (int* argc, char*** argv);
