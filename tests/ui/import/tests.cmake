# The importer in the real dravo under Xvfb: files arrive by a real drag from
# a small drag source; screenshots go to <build>/screenshots.
add_executable(ui_drag_source ${CMAKE_CURRENT_LIST_DIR}/DragSource.cpp)
target_link_libraries(ui_drag_source PRIVATE Qt6::Widgets)
add_test(NAME ui_importer_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/importer_x11.sh $<TARGET_FILE:dravo>
            $<TARGET_FILE:ui_drag_source> ${CMAKE_BINARY_DIR}/testroot/ui_importer_x11
            ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_importer_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
