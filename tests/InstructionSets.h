#pragma once

#include <hwy/targets.h>

#include <string>

namespace testing_support
{
/** Runs check once for every instruction set the SIMD kernels were built for and this processor
    runs, each chosen in turn, so that lane counts other than the machine's widest are covered too.
    check receives the instruction set's name; the normal choice is restored afterwards. */
template <class Check>
void forEachInstructionSet (const Check& check)
{
    struct RestoreNormalChoice
    {
        ~RestoreNormalChoice() { hwy::SetSupportedTargetsForTest (0); }
    } restore;

    for (const auto target : hwy::SupportedAndGeneratedTargets())
    {
        hwy::SetSupportedTargetsForTest (target);
        check (std::string (hwy::TargetName (target)));
    }
}
} // namespace testing_support
