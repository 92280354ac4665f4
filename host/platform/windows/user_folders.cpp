/*
 * Finds the per-user local application data folder and builds the program's profile paths under
 * it. The LOCALAPPDATA variable is used when it holds an absolute path; otherwise the shell's
 * known folder is asked. Results are UTF-8 with no trailing separator except a drive root's. Only
 * ensure_program_folder touches the disk: it creates the base folder first, then the program
 * folder.
 */
#include "pendalo/host/windows/user_folders.hpp"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "pendalo/host/settings.hpp"
#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::windows {
namespace {

// A drive path (C:\...) or a UNC path (\\server\share\...); anything else depends on the
// working directory, which a launch from a shortcut does not choose.
bool absolute(std::wstring_view path) {
  // "C:\x" and "C:/" pass, but "C:x" is relative to that drive's working directory and fails.
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
}

std::string without_trailing_separator(std::string_view path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return std::string(path);
}

Outcome ensure_folder(const std::wstring& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr) != 0) return success();
  DWORD error = ::GetLastError();
  if (error != ERROR_ALREADY_EXISTS)
    return Error{system_error("cannot create " + utf8_from_wide(path), error)};
  // CreateDirectoryW reports ERROR_ALREADY_EXISTS for files too, so the attributes decide whether
  // the existing name is a folder.
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Error{utf8_from_wide(path) + " is not a folder"};
  return success();
}

}  // namespace

Result<std::string> local_app_data(const wchar_t* environment_value) {
  if (environment_value != nullptr && absolute(environment_value))
    return without_trailing_separator(utf8_from_wide(environment_value));
  PWSTR known = nullptr;
  HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &known);
  std::string path = SUCCEEDED(result) && known != nullptr ? utf8_from_wide(known) : std::string();
  ::CoTaskMemFree(known);
  if (path.empty()) return Error{"cannot find the local application data folder"};
  return without_trailing_separator(path);
}

Result<std::string> local_app_data_for_process() {
  DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (size == 0) return local_app_data(nullptr);
  std::wstring value(size, L'\0');
  DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
  // A length not below size means the variable changed between the two calls. The value is then
  // emptied, which fails the absolute test, so the known folder is used.
  value.resize(length < size ? length : 0);
  return local_app_data(value.c_str());
}

std::string program_folder(std::string_view local_app_data) {
  // A drive's root keeps its separator ("D:\\"); nothing else ends in one here.
  bool separated =
      !local_app_data.empty() && (local_app_data.back() == '\\' || local_app_data.back() == '/');
  return std::string(local_app_data) + (separated ? "" : "\\") +
         std::string(settings::application_id);
}

ProfileDirs profile_dirs_in(std::string_view local_app_data) {
  std::string root = program_folder(local_app_data);
  return {root + "\\webview", root + "\\cache"};
}

Result<std::string> ensure_program_folder(std::string_view local_app_data) {
  // CreateDirectoryW makes one level only, so the base comes first. A missing parent above the
  // base is not created and makes the call fail.
  for (const std::string& folder : {std::string(local_app_data), program_folder(local_app_data)}) {
    if (auto made = ensure_folder(wide_from_utf8(folder)); !made) return made.error();
  }
  return program_folder(local_app_data);
}

}  // namespace pendalo::host::windows
