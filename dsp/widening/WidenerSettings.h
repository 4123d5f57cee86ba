#pragma once

#include "Quality.h"
#include "WidenerMode.h"

namespace corvane
{
/** The widener's controls, written by its owner before every block. */
struct WidenerSettings
{
    float width = 0.5f;                     /**< 0..1, already clamped; 0 bypasses the widener */
    float depth = 0.5f;                     /**< 0..1, amount of synthetic side */
    float lowMonoHz = 300.0f;               /**< Hz, below which nothing is decorrelated */
    float bodyWidth = 0.5f;                 /**< 0..1, synthetic side from the body band */
    float presenceWidth = 0.7f;             /**< 0..1, synthetic side from the presence band */
    float transientProtect = 0.6f;          /**< 0..1, how far attacks pull the synthetic side back */
    float motion = 0.25f;                   /**< 0..1, depth of the delay modulation */
    float monoSafety = 0.7f;                /**< 0..1, strictness of the correlation guard and limiter */
    float outputTrimDb = 0.0f;              /**< dB, output gain; -100 dB or less is silence */
    Quality quality = Quality::Live;        /**< all-pass length, delay interpolation, modulation rate */
    WidenerMode mode = WidenerMode::Legacy; /**< how the synthetic side is built */
};
} // namespace corvane
