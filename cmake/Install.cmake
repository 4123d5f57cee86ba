# Installation, for packagers: `cmake --install build --prefix P`. scripts/install.sh installs the
# same files for the current user, with the plug-ins in the folders hosts search in a home directory.

include(GNUInstallDirs)
# Hosts look for plug-ins in lib/vst3 and lib/lv2 under a prefix, never in a multiarch library folder.
install(DIRECTORY "$<TARGET_GENEX_EVAL:Corvane_VST3,$<TARGET_PROPERTY:Corvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<TARGET_GENEX_EVAL:Corvane_LV2,$<TARGET_PROPERTY:Corvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS $<TARGET_FILE:Corvane_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME corvane)
install(TARGETS corvane_render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/desktop/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVANE_ICON_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(DIRECTORY presets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/presets FILES_MATCHING PATTERN "*.corvane")

# Installs into a fresh home and a fresh prefix, loads the installed plug-ins, then uninstalls.
add_test(NAME InstallTest COMMAND bash ${CMAKE_SOURCE_DIR}/tests/InstallTest.sh
    ${CMAKE_BINARY_DIR} $<TARGET_FILE:corvane_host_tests>)
