# The host's widget and utility libraries, and the library's resources.
orta_test(widget_tests widgets/resources_test.cpp widgets/host_widgets_test.cpp)
target_link_libraries(widget_tests PRIVATE orta_hostutils orta_resources)
