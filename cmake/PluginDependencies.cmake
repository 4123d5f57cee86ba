# What an installed plug-in needs from the machine it loads on: glibc, the C++ runtime, zlib and a
# desktop's X11 and freetype libraries, nothing else. The other libraries the binaries link (Highway
# and the image codecs, whose Debian archives cannot go into a shared object) travel inside each
# bundle next to the plug-in binary, which finds them there through $ORIGIN. A host that already
# loaded a library of the same soname keeps its own copy, which is as compatible as ours.

find_library(CORVANE_PNG_LIBRARY NAMES png16 REQUIRED)
find_library(CORVANE_JPEG_LIBRARY NAMES jpeg REQUIRED)
get_target_property(corvane_hwy_library hwy::hwy LOCATION)
set(CORVANE_BUNDLED_LIBRARIES "${corvane_hwy_library}" "${CORVANE_PNG_LIBRARY}" "${CORVANE_JPEG_LIBRARY}")

# Copies each bundled library, under its soname, next to the plug-in binary of TARGET, and points the
# binary there.
function(corvane_bundle_libraries_with target)
    set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN")
    foreach(library IN LISTS CORVANE_BUNDLED_LIBRARIES)
        file(REAL_PATH "${library}" real_library)
        get_filename_component(real_name "${real_library}" NAME)
        string(REGEX MATCH "^lib[^.]+\\.so\\.[0-9]+" soname "${real_name}")
        if(NOT soname)
            message(FATAL_ERROR "cannot tell the soname of ${real_library}")
        endif()
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy "${real_library}" "$<TARGET_FILE_DIR:${target}>/${soname}"
            VERBATIM)
    endforeach()
endfunction()
