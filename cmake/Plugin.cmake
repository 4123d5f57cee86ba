# The plug-in in its three formats: the shared code (PluginEntry.cpp) on the editor layer, and the
# editor seam in each format's binary.

juce_add_plugin(Corvane
    PRODUCT_NAME "Corvane"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Corvane Audio Works"
    COMPANY_WEBSITE "https://corvane.audio"
    COMPANY_EMAIL "mailto:support@corvane.audio"
    BUNDLE_ID "audio.corvane.corvane"
    FORMATS Standalone VST3 LV2
    PLUGIN_MANUFACTURER_CODE Cvnw
    PLUGIN_CODE Crvn
    LV2URI "${CORVANE_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Spatial
    COPY_PLUGIN_AFTER_BUILD FALSE)
target_sources(Corvane PRIVATE processor/PluginEntry.cpp)
corvane_strict_warnings(processor/PluginEntry.cpp)
target_link_libraries(Corvane PUBLIC corvane_editor)
target_compile_definitions(Corvane PUBLIC JucePlugin_LV2URI="${CORVANE_LV2_URI}")
foreach(format VST3 LV2 Standalone)
    target_link_libraries(Corvane_${format} PRIVATE corvane_editor_factory)
endforeach()
target_include_directories(Corvane_VST3 BEFORE PRIVATE "${CORVANE_PATCHED_JUCE_DIR}")

include(PluginDependencies)
corvane_bundle_libraries_with(Corvane_VST3)
corvane_bundle_libraries_with(Corvane_LV2)

# The stand-alone app: the framework's window and device set-up in an application of our own, which
# starts with the input live, adds the presets to the "Options" menu and reads its command line.
set(standalone_app_sources standalone/app/CorvaneStandaloneApp.cpp standalone/app/CorvaneStandaloneWindow.cpp)
target_sources(Corvane_Standalone PRIVATE ${standalone_app_sources})
corvane_strict_warnings(${standalone_app_sources})
target_compile_definitions(Corvane_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Corvane_Standalone PRIVATE corvane_standalone)
