# The installed program: a staged install checked as a tree, the file types
# of the staged MIME folder, the man pages against the programs, and (in a
# Release build, what is packaged) the Debian package.
set(stage ${CMAKE_BINARY_DIR}/testroot/packaging_stage)
add_test(NAME packaging_stage
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/staged_install.sh ${CMAKE_BINARY_DIR} ${stage})
set_tests_properties(packaging_stage PROPERTIES FIXTURES_SETUP staged TIMEOUT 300)
set_tests_properties(packaging_InstalledTypes PROPERTIES FIXTURES_REQUIRED staged)
set_property(TEST packaging_InstalledTypes APPEND PROPERTY
    ENVIRONMENT "DRAVO_STAGE_SHARE=${stage}/usr/share")

add_test(NAME packaging_man_pages
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/man_pages.sh ${CMAKE_SOURCE_DIR}
            $<TARGET_FILE:dravo> $<TARGET_FILE:dravo-cli>)
set_tests_properties(packaging_man_pages PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_test(NAME packaging_deb
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian_package.sh ${CMAKE_BINARY_DIR}
                ${CMAKE_BINARY_DIR}/testroot/packaging_deb)
    set_tests_properties(packaging_deb PROPERTIES TIMEOUT 600)
endif()

add_test(NAME packaging_installed_layout
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/installed_layout.sh $<TARGET_FILE:dravo>)
# A real X server and real input, as the other end-to-end tests: alone.
set_tests_properties(packaging_installed_layout PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
