# The selector's results are compared with the real dravo-cli's.
target_compile_definitions(ui_SelectorWin PRIVATE DRAVO_CLI_PATH="$<TARGET_FILE:dravo-cli>")
add_dependencies(ui_SelectorWin dravo-cli)
# The report editor and selector in the real dravo under Xvfb, from the keys.
add_test(NAME ui_report_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/report_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_report_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_report_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
