#pragma once

namespace corvane
{
/** How the widener builds its synthetic side. */
enum class WidenerMode
{
    Legacy = 0,  /**< "Legacy": decorrelated bands, presence excited by attacks, an air lift of the mid */
    Adaptive = 1 /**< "Adaptive Side V2": band-limited side filters and a side-to-mid ratio limiter */
};
} // namespace corvane
