# Our code, compiled once into layered static libraries, each linking only the layers below it:
#
#   corvane_juce       JUCE's modules, compiled once; their include paths and definitions re-exported
#   corvane_dsp        dsp/: the widening and spectral DSP (JUCE's core, audio and dsp modules only)
#   corvane_processor  processor/: the plug-in's processor, parameters, state, presets
#   corvane_theme      the palette and the embedded fonts and images, shared by the editor and the plot
#   corvane_editor     editor/: the plug-in window
#   corvane_common     tools/common: safe file writing and reading, PNG output (JUCE only)
#   corvane_tools      tools/render: the renderer's engine (never the editor)
#   corvane_standalone standalone/: the stand-alone app's presets, options and JACK session
#
# The processor's window comes from a seam linked into each final binary: corvane_editor_factory
# (the editor) in the plug-in and the tests, corvane_headless (tools/headless: no window) in the
# command-line tools.
# cmake/LayerChecks.cmake fails the configure when a source includes a layer above its own or a tool
# links the editor.

# Warnings are errors in our own sources only: JUCE's module sources warn under GCC 12.
set(CORVANE_STRICT_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wunused -Wpedantic -Werror)
function(corvane_strict_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${CORVANE_STRICT_WARNINGS}")
endfunction()

# A plug-in binary must not export JUCE's symbols, or two plug-ins in one host would share them.
function(corvane_plugin_ready target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# --- JUCE ------------------------------------------------------------------------------------------
add_library(corvane_juce STATIC)
target_link_libraries(corvane_juce
    PRIVATE juce::juce_audio_utils juce::juce_dsp
    PUBLIC  juce::juce_recommended_config_flags juce::juce_recommended_warning_flags
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(corvane_juce
    PUBLIC JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_VST3_CAN_REPLACE_VST2=0 JUCE_USE_OGGVORBIS=0 JUCE_USE_FLAC=0
           JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0 JUCE_STRICT_REFCOUNTEDPOINTER=1
           JUCE_MODAL_LOOPS_PERMITTED=1
           # The stand-alone app offers JACK next to ALSA. JUCE opens libjack only when the JACK
           # device type scans, so the app still starts on systems without it.
           JUCE_JACK=1 JUCE_JACK_CLIENT_NAME="Corvane"
    INTERFACE $<TARGET_PROPERTY:corvane_juce,COMPILE_DEFINITIONS>)
target_include_directories(corvane_juce INTERFACE $<TARGET_PROPERTY:corvane_juce,INCLUDE_DIRECTORIES>)
corvane_plugin_ready(corvane_juce)

# FFT engine: the suppressor runs its transforms on the system's single-precision FFTW directly, and
# juce::dsp::FFT (the renderer's analysis) runs on it too instead of its much slower portable code.
# The archive is linked into every binary so that no run-time library decides the engine, and its
# symbols stay hidden inside the plug-in.
find_library(CORVANE_FFTW3F_ARCHIVE NAMES libfftw3f.a REQUIRED)
target_compile_definitions(corvane_juce PUBLIC JUCE_DSP_USE_STATIC_FFTW=1)
target_link_libraries(corvane_juce PUBLIC ${CORVANE_FFTW3F_ARCHIVE} m)
target_link_options(corvane_juce INTERFACE "LINKER:--exclude-libs,libfftw3f.a")

# --- Our layers ------------------------------------------------------------------------------------
# corvane_add_layer(NAME SOURCES files... LINKS targets...)
function(corvane_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
    add_library(${name} STATIC ${arg_SOURCES})
    corvane_strict_warnings(${arg_SOURCES})
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${name} PUBLIC CORVANE_VERSION="${PROJECT_VERSION}")
    corvane_plugin_ready(${name})
endfunction()

file(GLOB dsp_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dsp/widening/*.cpp ${CMAKE_SOURCE_DIR}/dsp/resonance/*.cpp)
corvane_add_layer(corvane_dsp SOURCES ${dsp_sources} LINKS corvane_juce hwy::hwy)
# The widener's delay is compiled for several instruction sets and must give the same bits on each:
# no multiply and add fused into one rounding where the instruction set offers it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/dsp/widening/ModulatedFractionalDelay.cpp APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)

file(GLOB processor_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/processor/*.cpp)
list(REMOVE_ITEM processor_sources ${CMAKE_SOURCE_DIR}/processor/PluginEntry.cpp)
corvane_add_layer(corvane_processor SOURCES ${processor_sources} LINKS corvane_dsp)

file(GLOB resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.png ${CMAKE_SOURCE_DIR}/resources/*.ttf)
juce_add_binary_data(corvane_resources SOURCES ${resource_files})
set_target_properties(corvane_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
corvane_add_layer(corvane_theme SOURCES ${CMAKE_SOURCE_DIR}/editor/CorvaneFonts.cpp LINKS corvane_juce corvane_resources)

file(GLOB editor_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/editor/*.cpp)
list(REMOVE_ITEM editor_sources ${CMAKE_SOURCE_DIR}/editor/CorvaneFonts.cpp ${CMAKE_SOURCE_DIR}/editor/EditorFactory.cpp)
corvane_add_layer(corvane_editor SOURCES ${editor_sources} LINKS corvane_processor corvane_theme)

# Audio files: the renderer reads and writes them through libsndfile. Only the tools and the tests
# link it; the plug-in never reaches that code, so its binaries do not depend on the library.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
file(GLOB common_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/common/*.cpp)
corvane_add_layer(corvane_common SOURCES ${common_sources} LINKS corvane_juce)

file(GLOB tools_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/render/*.cpp)
corvane_add_layer(corvane_tools SOURCES ${tools_sources} LINKS corvane_processor corvane_theme corvane_common PkgConfig::SNDFILE)

file(GLOB standalone_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/standalone/*.cpp)
corvane_add_layer(corvane_standalone SOURCES ${standalone_sources} LINKS corvane_processor corvane_common)

# --- The seams that give the processor its window, or none -----------------------------------------
# Object libraries: their objects go into every binary that links them, ahead of the archives, so
# the processor's reference to its window always finds them.
add_library(corvane_editor_factory OBJECT editor/EditorFactory.cpp)
corvane_strict_warnings(editor/EditorFactory.cpp)
target_link_libraries(corvane_editor_factory PUBLIC corvane_editor)
corvane_plugin_ready(corvane_editor_factory)

add_library(corvane_headless OBJECT tools/headless/NoEditor.cpp)
corvane_strict_warnings(tools/headless/NoEditor.cpp)
target_link_libraries(corvane_headless PUBLIC corvane_processor)
