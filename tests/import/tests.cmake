# The command-line tests run the real dravo-cli beside them.
if(TARGET cli_ImportCommands)
    add_dependencies(cli_ImportCommands dravo-cli)
endif()
if(TARGET cli_CsvCommands)
    add_dependencies(cli_CsvCommands dravo-cli)
endif()
# The importer in the real dravo under Xvfb: files arrive by a real drag from
# a small drag source; screenshots go to <build>/screenshots.
add_executable(import_drag_source ${CMAKE_CURRENT_LIST_DIR}/DragSource.cpp)
target_link_libraries(import_drag_source PRIVATE Qt6::Widgets)
add_test(NAME import_importer_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/importer_x11.sh $<TARGET_FILE:dravo>
            $<TARGET_FILE:import_drag_source> ${CMAKE_BINARY_DIR}/testroot/import_importer_x11
            ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(import_importer_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
