#pragma once

#include <cstdint>

/** The neon palette as ARGB values, shared by the editor's look and feel and the renderer's plot:
    plain integers, so that any layer can use them without the editor and no static colour depends
    on another being constructed first. */
namespace CorvanePalette
{
inline constexpr uint32_t background = 0xff050609;
inline constexpr uint32_t panel = 0xff0b0d12;
inline constexpr uint32_t violet = 0xff8a43ff;
inline constexpr uint32_t violetHot = 0xffb277ff;
inline constexpr uint32_t cyan = 0xff42d6ff;
inline constexpr uint32_t cyanHot = 0xff78e5ff;
inline constexpr uint32_t textPrimary = 0xffe8ebf1;
inline constexpr uint32_t textDim = 0xff78808d;
} // namespace CorvanePalette
