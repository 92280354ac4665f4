# Windows, cross-built with mingw-w64 (preset "windows"): the host's portable rules that need no
# third-party library, the Windows platform layer (host/platform/windows: the lock file and the
# named pipe of the single instance, the per-user folder under %LOCALAPPDATA%, the UTF-16
# command line, file access, the sound file's way to the disk and the Save and Open dialogs; the
# encoder, libsndfile, joins once Debian ships it for mingw-w64), and their unit tests, which
# scripts/test.sh runs under Wine. The WebView2 backend (host/backends/webview2) plugs in beside
# the GTK one; the asset table joins once a Brotli decoder for Windows can be had here.
set(PENDALO_APP_ID "org.pendalo.Pendalo")
add_library(pendalo_host_portable STATIC
  src/deep_link.cpp
  src/export_progress.cpp
  src/failure.cpp
  src/file_dialog.cpp
  src/file_name.cpp
  src/focus_policy.cpp
  src/handover.cpp
  src/instance_claim.cpp
  src/navigation_policy.cpp
  src/origin.cpp
  src/page_console.cpp
  src/export_chunk.cpp
  src/page_files.cpp
  src/percent_decode.cpp
  src/profile.cpp
  src/replace_question.cpp
  src/command_line.cpp
  src/sound_file_io.cpp
  src/sound_format.cpp)
target_include_directories(pendalo_host_portable PUBLIC include)
target_compile_definitions(pendalo_host_portable PUBLIC
  PENDALO_VERSION="${PROJECT_VERSION}" PENDALO_APP_ID="${PENDALO_APP_ID}")
target_link_libraries(pendalo_host_portable PRIVATE pendalo_warnings)

add_library(pendalo_host_platform STATIC
  platform/windows/file_access.cpp
  platform/windows/file_dialog.cpp
  platform/windows/file_failure.cpp
  platform/windows/hand_over_listener.cpp
  platform/windows/instance_guard.cpp
  platform/windows/single_instance.cpp
  platform/windows/system.cpp
  platform/windows/user_folders.cpp
  platform/windows/user_identity.cpp
  platform/windows/wide_text.cpp)
target_include_directories(pendalo_host_platform PUBLIC platform/windows/include)
# Unicode calls throughout; nothing of the ANSI code page.
target_compile_definitions(pendalo_host_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                        NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(pendalo_host_platform PUBLIC pendalo_host_portable shell32 ole32 uuid
                                                   advapi32 PRIVATE pendalo_warnings)

# The one atomic write of a whole file, portable, on the platform's file calls.
add_library(pendalo_host_atomic_file STATIC src/atomic_file.cpp)
target_link_libraries(pendalo_host_atomic_file PUBLIC pendalo_host_platform
                                               PRIVATE pendalo_warnings)

# The start-up, compiled but not linked: it shows that it needs the platform interface (and the
# portable rules on it) alone.
# It links once the WebView2 backend and a Brotli decoder for the asset table join.
add_library(pendalo_host_startup OBJECT src/app.cpp src/launch.cpp src/main.cpp)
target_link_libraries(pendalo_host_startup PRIVATE pendalo_host_atomic_file pendalo_warnings)

if(BUILD_TESTING)
  # GoogleTest from the sources Debian ships with libgtest-dev, built for Windows.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  add_executable(host_portable_tests
    tests/unit/deep_link_test.cpp
    tests/unit/export_progress_test.cpp
    tests/unit/export_chunk_test.cpp
    tests/unit/file_dialog_test.cpp
    tests/unit/hand_over_pacing_test.cpp
    tests/unit/handover_test.cpp
    tests/unit/instance_claim_test.cpp
    tests/unit/page_console_test.cpp
    tests/unit/page_files_test.cpp)
  target_link_libraries(host_portable_tests PRIVATE pendalo_host_portable gtest gtest_main
                                                    pendalo_warnings)
  add_test(NAME host.windows.portable COMMAND host_portable_tests)

  # A second launch as its own process, for the hand-over between two processes.
  add_executable(hand_over_client tests/platform/windows/hand_over_client.cpp)
  target_link_libraries(hand_over_client PRIVATE pendalo_host_platform pendalo_warnings)
  add_executable(host_platform_tests
    tests/platform/windows/file_access_test.cpp
    tests/platform/windows/instance_guard_test.cpp
    tests/platform/windows/user_folders_test.cpp
    tests/platform/windows/wide_text_test.cpp
    tests/platform/sound_file_io_test.cpp)
  target_link_libraries(host_platform_tests PRIVATE pendalo_host_atomic_file gtest gtest_main
                                                    pendalo_warnings)
  add_dependencies(host_platform_tests hand_over_client)
  add_test(NAME host.windows.platform COMMAND host_platform_tests)
  set_tests_properties(host.windows.portable host.windows.platform PROPERTIES LABELS "host;windows")
endif()
