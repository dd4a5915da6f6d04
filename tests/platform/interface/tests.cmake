# The real main window at scale factors 1 and 2 under Xvfb; the screenshot
# pair goes beside the others in <build>/screenshots. Alone, as the other X tests.
add_test(NAME platform_hidpi_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/hidpi_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/platform_hidpi_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(platform_hidpi_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
