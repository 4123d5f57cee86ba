# Command-line tools.

add_executable(corvane_render tools/corvane-render.cpp)
corvane_strict_warnings(tools/corvane-render.cpp)
target_link_libraries(corvane_render PRIVATE corvane_tools corvane_headless)
set_target_properties(corvane_render PROPERTIES OUTPUT_NAME corvane-render)

# The artwork generator (run once; its PNGs are committed) and the editor screenshot.
set(artwork_sources tools/corvane-artwork.cpp tools/artwork/ArtworkTextures.cpp)
add_executable(corvane_artwork ${artwork_sources})
corvane_strict_warnings(${artwork_sources})
target_link_libraries(corvane_artwork PRIVATE corvane_editor corvane_tools)
set_target_properties(corvane_artwork PROPERTIES OUTPUT_NAME corvane-artwork)

add_executable(corvane_screenshot tools/corvane-screenshot.cpp)
corvane_strict_warnings(tools/corvane-screenshot.cpp)
target_link_libraries(corvane_screenshot PRIVATE corvane_editor_factory corvane_tools)
set_target_properties(corvane_screenshot PROPERTIES OUTPUT_NAME corvane-screenshot)

# The factory presets' state files in presets/, written by the processor from its own table.
add_executable(corvane_presets tools/corvane-presets.cpp)
corvane_strict_warnings(tools/corvane-presets.cpp)
target_link_libraries(corvane_presets PRIVATE corvane_headless)
set_target_properties(corvane_presets PROPERTIES OUTPUT_NAME corvane-presets)

# The stand-alone app's desktop icon, drawn from the emblem at build time.
add_executable(corvane_icon tools/corvane-icon.cpp)
corvane_strict_warnings(tools/corvane-icon.cpp)
target_link_libraries(corvane_icon PRIVATE corvane_editor)
set_target_properties(corvane_icon PROPERTIES OUTPUT_NAME corvane-icon)
set(CORVANE_ICON_FILE ${CMAKE_BINARY_DIR}/corvane.png)
add_custom_command(OUTPUT ${CORVANE_ICON_FILE}
    COMMAND corvane_icon ${CORVANE_ICON_FILE}
    DEPENDS corvane_icon
    COMMENT "Drawing the desktop icon")
add_custom_target(corvane_desktop_icon ALL DEPENDS ${CORVANE_ICON_FILE})
