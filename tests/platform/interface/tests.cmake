# The real main window at scale factors 1 and 2 under Xvfb; the screenshot
# pair goes beside the others in <build>/screenshots. Alone, as the other X tests.
add_test(NAME platform_hidpi_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/hidpi_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/platform_hidpi_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(platform_hidpi_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The same program on two offscreen screens of ratios 1 and 2: a window moved
# from one to the other gets images of the new ratio.
add_test(NAME platform_HiDpi_screens
    COMMAND platform_HiDpi --gtest_filter=DISABLED_Screens.* --gtest_also_run_disabled_tests)
set_tests_properties(platform_HiDpi_screens PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/two_screens.json;DRAVO_HIDPI_SCREENS=1;DRAVO_TEST_ROOT=${CMAKE_BINARY_DIR}/testroot/platform_HiDpi_screens;TEST_SRCDIR=${CMAKE_SOURCE_DIR}")
