# Fixes to the system JUCE, for our binaries only: the affected JUCE sources are copied into the build
# tree, patched there and compiled instead of the originals; /usr/share/juce is never touched. Each
# patch in scripts/juce-patches says at its top why it exists. Patches apply exactly (no fuzz), so
# that a shifted JUCE stops the configure instead of taking a hunk in the wrong place.

find_program(CORVANE_PATCH_PROGRAM patch REQUIRED)
get_target_property(juce_core_sources juce_core INTERFACE_SOURCES)
list(FILTER juce_core_sources INCLUDE REGEX "/juce_core/juce_core\\.cpp$")
get_filename_component(juce_core_dir "${juce_core_sources}" DIRECTORY)
get_filename_component(CORVANE_JUCE_MODULES_DIR "${juce_core_dir}" DIRECTORY)
set(CORVANE_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/patched-juce")

# Copies the FILES (paths below JUCE's modules folder) into the build tree, with the line endings
# the patches use, and applies the PATCHES in order. Unchanged copies keep their time stamps.
function(corvane_patch_juce)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "PATCHES;FILES")
    set(staging "${CMAKE_BINARY_DIR}/patched-juce-staging")
    file(REMOVE_RECURSE "${staging}")
    foreach(file IN LISTS arg_FILES)
        file(READ "${CORVANE_JUCE_MODULES_DIR}/${file}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${staging}/${file}" "${content}")
    endforeach()
    foreach(patch_name IN LISTS arg_PATCHES)
        set(patch "${CMAKE_CURRENT_SOURCE_DIR}/scripts/juce-patches/${patch_name}")
        execute_process(COMMAND ${CORVANE_PATCH_PROGRAM} --batch --quiet --fuzz=0 -p1 -d "${staging}" -i "${patch}"
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch_name} does not apply to the JUCE in ${CORVANE_JUCE_MODULES_DIR}")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
    endforeach()
    foreach(file IN LISTS arg_FILES)
        get_filename_component(folder "${CORVANE_PATCHED_JUCE_DIR}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${staging}/${file}" "${CORVANE_PATCHED_JUCE_DIR}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${staging}")
endfunction()

# Copies a whole module, but for the files a patch replaces, so that its relative includes resolve.
function(corvane_copy_juce_module module)
    file(COPY "${CORVANE_JUCE_MODULES_DIR}/${module}" DESTINATION "${CORVANE_PATCHED_JUCE_DIR}"
         PATTERN "${ARGN}" EXCLUDE)
endfunction()

# Compiles a JUCE target's module sources from the build tree where a patched copy exists.
function(corvane_use_patched_juce_sources target)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(patched_sources "")
    foreach(source IN LISTS sources)
        string(REPLACE "${CORVANE_JUCE_MODULES_DIR}/" "${CORVANE_PATCHED_JUCE_DIR}/" copy "${source}")
        if(EXISTS "${copy}")
            list(APPEND patched_sources "${copy}")
        else()
            list(APPEND patched_sources "${source}")
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${patched_sources})
endfunction()

corvane_patch_juce(PATCHES lv2-reuse-block-buffer.patch lv2-control-ports.patch
    FILES juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
corvane_use_patched_juce_sources(juce_audio_plugin_client_LV2)

corvane_copy_juce_module(juce_audio_devices juce_linux_JackAudio.cpp)
corvane_patch_juce(PATCHES jack-port-latency-and-lost-server.patch FILES juce_audio_devices/native/juce_linux_JackAudio.cpp)
corvane_use_patched_juce_sources(juce_audio_devices)

# The VST3 wrapper reaches this header through the include path: cmake/Plugin.cmake puts the patched
# copy first there.
corvane_patch_juce(PATCHES vst3-channel-mapping-by-reference.patch FILES juce_audio_processors/format_types/juce_VST3Common.h)
