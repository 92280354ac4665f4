# Windows, cross-built with mingw-w64 (preset "windows"): the host's portable rules that need
# no third-party library, and their unit tests, which scripts/test.sh runs under Wine. The
# WebView2 backend (host/backends/webview2) and the Windows platform layer
# (host/platform/windows: a named mutex and a named pipe speaking the same hand-over frames,
# the per-user folder under %LOCALAPPDATA%) plug in beside their GTK and POSIX counterparts;
# the asset table joins once a Brotli decoder for Windows can be had here.
set(PENDALO_APP_ID "org.pendalo.Pendalo")
add_library(pendalo_host_portable STATIC
  src/deep_link.cpp
  src/failure.cpp
  src/focus_policy.cpp
  src/handover.cpp
  src/origin.cpp
  src/page_console.cpp
  src/profile.cpp)
target_include_directories(pendalo_host_portable PUBLIC include)
target_compile_definitions(pendalo_host_portable PUBLIC
  PENDALO_VERSION="${PROJECT_VERSION}" PENDALO_APP_ID="${PENDALO_APP_ID}")
target_link_libraries(pendalo_host_portable PRIVATE pendalo_warnings)

if(BUILD_TESTING)
  # GoogleTest from the sources Debian ships with libgtest-dev, built for Windows.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  add_executable(host_portable_tests
    tests/unit/deep_link_test.cpp
    tests/unit/handover_test.cpp
    tests/unit/page_console_test.cpp)
  target_link_libraries(host_portable_tests PRIVATE pendalo_host_portable gtest gtest_main
                                                    pendalo_warnings)
  add_test(NAME host.windows.portable COMMAND host_portable_tests)
  set_tests_properties(host.windows.portable PROPERTIES LABELS "host;windows")
endif()
