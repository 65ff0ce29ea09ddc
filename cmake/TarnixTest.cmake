# tarnix_add_test(<name> LABEL <unit|widget|e2e> SOURCES <files...> [LIBS <targets...>])
# One QtTest executable per unit, registered with CTest under its label.
# A cross build for Windows makes every test but those that TARNIX_LINUX_ONLY_TESTS
# names ("name: why" entries); it notes those, with why, in the global property
# TARNIX_LEFT_OUT_TESTS.
function(tarnix_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        list(FILTER TARNIX_LINUX_ONLY_TESTS INCLUDE REGEX "^${name}:")
        if(TARNIX_LINUX_ONLY_TESTS)
            set_property(GLOBAL APPEND PROPERTY TARNIX_LEFT_OUT_TESTS "${TARNIX_LINUX_ONLY_TESTS}")
            return()
        endif()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarnix_test_support Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
