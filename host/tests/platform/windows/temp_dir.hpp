// A fresh temporary folder for one test, named outside ASCII so that every path passes through
// the UTF-16 calls, and removed with everything in it when the test ends.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::windows {

struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::wstring& kind) {
    static int count = 0;
    path = std::filesystem::temp_directory_path() /
           (L"pendalo-t\u00ebst-" + kind + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++count));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string utf8() const { return utf8_from_wide(path.wstring()); }
};

}  // namespace pendalo::host::windows
