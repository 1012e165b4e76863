# karnowex_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [WINDOW])
# One GoogleTest executable; each test case becomes a CTest test. Widget tests run offscreen,
# and every test gets its own HOME so nothing ever touches the user's real one.
find_package(GTest REQUIRED)
include(GoogleTest)

function(karnowex_add_test)
    cmake_parse_arguments(T "WINDOW" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_WINDOW)
        # Widget tests need a QApplication before the first test runs.
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} karnowex_gtest_qt_main)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        KARNOWEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    set(home ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.home)
    file(MAKE_DIRECTORY ${home})
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        # One value a property: gtest_discover_tests keeps only the first item of a list.
        PROPERTIES ENVIRONMENT "HOME=${home}" ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
