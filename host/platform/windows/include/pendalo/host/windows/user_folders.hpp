#pragma once
// The per-user folders under %LOCALAPPDATA%: the web view's profile and the single-instance
// lock live in <LocalAppData>\<application id>.
#include <string>
#include <string_view>

#include "pendalo/host/profile.hpp"
#include "pendalo/host/result.hpp"

namespace pendalo::host::windows {

// The LOCALAPPDATA value as given (null when unset) when it is an absolute path, as a test or a
// user may point it elsewhere; otherwise the system's known folder for local application data.
Result<std::string> local_app_data(const wchar_t* environment_value);

// The same for this process: its LOCALAPPDATA, then the known folder.
Result<std::string> local_app_data_for_process();

// <local_app_data>\<application id>.
std::string program_folder(std::string_view local_app_data);

// The web view's data in <program folder>\webview and its cache in <program folder>\cache.
ProfileDirs profile_dirs_in(std::string_view local_app_data);

// Makes the program folder (and the local application data folder, when missing).
Result<std::string> ensure_program_folder(std::string_view local_app_data);

}  // namespace pendalo::host::windows
