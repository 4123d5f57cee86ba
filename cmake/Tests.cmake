# Tests: the unit tests link the editor and the tools (and so every layer); the hosted tests load the
# built plug-ins the way a host does, through JUCE's own plug-in hosting, so they link their own
# JUCE with hosting enabled; the lilv tests host the LV2 bundle the way hosts that are not JUCE do.

file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp)
list(FILTER test_sources EXCLUDE REGEX "/Hosted[^/]*Test\\.cpp$")
list(FILTER test_sources EXCLUDE REGEX "/JackStandaloneTest\\.cpp$")
# Generated test signals and the stored-render format, shared by the tests and the benchmark, and a
# window that counts what the editor asks it to draw.
set(test_support_sources tests/TestSignals.cpp tests/GoldenFile.cpp tests/CountingWindow.cpp)
add_library(corvane_test_support STATIC ${test_support_sources})
corvane_strict_warnings(${test_support_sources})
target_link_libraries(corvane_test_support PUBLIC corvane_processor)

# The runner's main (with the message manager) and the allocation counter, which replaces the C
# allocator once for a whole test binary.
add_library(corvane_test_main OBJECT tests/TestMain.cpp)
target_link_libraries(corvane_test_main PUBLIC corvane_juce GTest::gtest)
add_library(corvane_allocation_counter OBJECT tests/AllocationCounter.cpp)
target_include_directories(corvane_allocation_counter PUBLIC ${CMAKE_SOURCE_DIR})
corvane_strict_warnings(tests/TestMain.cpp tests/AllocationCounter.cpp)

add_executable(corvane_tests ${test_sources})
corvane_strict_warnings(${test_sources})
target_link_libraries(corvane_tests PRIVATE corvane_test_main corvane_allocation_counter corvane_editor_factory
    corvane_tools corvane_standalone corvane_test_support GTest::gtest)
target_compile_definitions(corvane_tests PRIVATE
    CORVANE_RENDER_PATH="$<TARGET_FILE:corvane_render>"
    CORVANE_PRESETS_DIR="${CMAKE_SOURCE_DIR}/presets"
    CORVANE_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden")
gtest_discover_tests(corvane_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
add_dependencies(corvane_tests corvane_render)

set(host_test_sources tests/HostedPluginTest.cpp tests/HostedInstalledPluginTest.cpp tests/HostedBinaryDependenciesTest.cpp)
# It also sees the allocations made inside the loaded plug-in binaries.
add_executable(corvane_host_tests tests/TestMain.cpp ${host_test_sources})
corvane_strict_warnings(${host_test_sources})
target_include_directories(corvane_host_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(corvane_host_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    corvane_allocation_counter
    GTest::gtest)
target_compile_definitions(corvane_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1
    CORVANE_VST3_PATH="$<TARGET_GENEX_EVAL:Corvane_VST3,$<TARGET_PROPERTY:Corvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    CORVANE_LV2_PATH="$<TARGET_GENEX_EVAL:Corvane_LV2,$<TARGET_PROPERTY:Corvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    CORVANE_LV2_URI="${CORVANE_LV2_URI}"
    CORVANE_VST3_BINARY="$<TARGET_FILE:Corvane_VST3>"
    CORVANE_LV2_BINARY="$<TARGET_FILE:Corvane_LV2>"
    CORVANE_STANDALONE_BINARY="$<TARGET_FILE:Corvane_Standalone>")
add_dependencies(corvane_host_tests Corvane_VST3 Corvane_LV2 Corvane_Standalone)
# A virtual display lets the hosted plug-ins open their editors, as in a desktop host.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
    set_target_properties(corvane_host_tests PROPERTIES CROSSCOMPILING_EMULATOR "${XVFB_RUN};-a")
endif()
# JUCE's LV2 host always scans ~/.lv2 first, where a user may keep another Corvane under the same URI:
# the hosted tests run with a home of their own, so that they load the build under test.
set(CORVANE_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
file(MAKE_DIRECTORY "${CORVANE_TEST_HOME}")
gtest_discover_tests(corvane_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS hosted ENVIRONMENT "HOME=${CORVANE_TEST_HOME}")

# A plain lilv host drives the built LV2 bundle as the hosts that are not JUCE do, and the bundle's
# description is checked against the LV2 specifications.
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
set(lilv_test_sources tests/lilv/LilvHostTest.cpp tests/lilv/LilvTestHost.cpp)
add_executable(corvane_lilv_tests ${lilv_test_sources})
corvane_strict_warnings(${lilv_test_sources})
target_link_libraries(corvane_lilv_tests PRIVATE corvane_test_main corvane_headless PkgConfig::LILV GTest::gtest)
target_compile_definitions(corvane_lilv_tests PRIVATE
    CORVANE_LV2_PATH="$<TARGET_GENEX_EVAL:Corvane_LV2,$<TARGET_PROPERTY:Corvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    CORVANE_LV2_URI="${CORVANE_LV2_URI}"
    CORVANE_PRESETS_DIR="${CMAKE_SOURCE_DIR}/presets")
add_dependencies(corvane_lilv_tests Corvane_LV2)
if(XVFB_RUN)
    set_target_properties(corvane_lilv_tests PROPERTIES CROSSCOMPILING_EMULATOR "${XVFB_RUN};-a")
endif()
gtest_discover_tests(corvane_lilv_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS hosted)

add_test(NAME Lv2ValidateTest COMMAND bash ${CMAKE_SOURCE_DIR}/tests/Lv2ValidateTest.sh
    "$<TARGET_GENEX_EVAL:Corvane_LV2,$<TARGET_PROPERTY:Corvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
set_tests_properties(Lv2ValidateTest PROPERTIES LABELS hosted SKIP_RETURN_CODE 77)

# The stand-alone app as a player starts it: command line, first start, remembered mute, preset.
if(XVFB_RUN)
    add_test(NAME StandaloneAppTest COMMAND ${XVFB_RUN} -a bash ${CMAKE_SOURCE_DIR}/tests/StandaloneAppTest.sh
        $<TARGET_FILE:Corvane_Standalone>)
    set_tests_properties(StandaloneAppTest PROPERTIES LABELS hosted)
endif()

# The stand-alone app in a JACK graph of its own (a private server on the dummy backend, which the
# test starts and stops): ports, latency, signal, and a server restart.
pkg_check_modules(JACK IMPORTED_TARGET jack)
if(JACK_FOUND)
    add_executable(corvane_jack_tests tests/JackStandaloneTest.cpp)
    corvane_strict_warnings(tests/JackStandaloneTest.cpp)
    target_link_libraries(corvane_jack_tests PRIVATE corvane_test_main corvane_headless corvane_standalone PkgConfig::JACK GTest::gtest)
    target_compile_definitions(corvane_jack_tests PRIVATE CORVANE_STANDALONE_BINARY="$<TARGET_FILE:Corvane_Standalone>")
    add_dependencies(corvane_jack_tests Corvane_Standalone)
    if(XVFB_RUN)
        set_target_properties(corvane_jack_tests PROPERTIES CROSSCOMPILING_EMULATOR "${XVFB_RUN};-a")
    endif()
    # A JACK server on the dummy backend drops clients that fall behind: nothing else runs beside it.
    gtest_discover_tests(corvane_jack_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS jack RUN_SERIAL TRUE)
endif()

# The desktop entry as the freedesktop.org validator reads it; skipped without the validator.
add_test(NAME DesktopEntryTest COMMAND bash ${CMAKE_SOURCE_DIR}/tests/DesktopEntryTest.sh
    ${CMAKE_SOURCE_DIR}/resources/desktop/corvane.desktop)
set_tests_properties(DesktopEntryTest PROPERTIES LABELS unit SKIP_RETURN_CODE 77)
