# pendalo_add_test(NAME name COMPONENT core|host KIND unit|integration SOURCES ... LIBS ...)
# Builds one GoogleTest executable and registers every case as its own ctest entry, labelled
# "component-kind"; ctest -L matches labels by regular expression, so `ctest -L core` or
# `ctest -L integration` picks a subset.
function(pendalo_add_test)
  cmake_parse_arguments(T "" "NAME;COMPONENT;KIND" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main pendalo_warnings)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS "${T_COMPONENT}-${T_KIND}"
    DISCOVERY_TIMEOUT 30)
endfunction()
