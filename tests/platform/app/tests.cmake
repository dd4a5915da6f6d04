# Single launch is built into the GUI library, which alone brings Qt Network
# to a program; its test compiles it in instead (Qt Network, still no Gui).
target_sources(platform_Application PRIVATE ${CMAKE_SOURCE_DIR}/platform/app/SingleLaunch.cpp)
target_link_libraries(platform_Application PRIVATE Qt6::Network)
