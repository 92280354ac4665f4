#pragma once
// The system's own Save and Open dialogs (the common item dialogs) for a FileDialog.
#include <windows.h>

#include <optional>
#include <string>

#include "pendalo/host/file_dialog.hpp"
#include "pendalo/host/result.hpp"

namespace pendalo::host::windows {

// Shows `dialog` over `owner` and waits for the player; the dialog runs its own message loop,
// so the window behind it keeps painting. The chosen path in UTF-8, nothing when the player
// cancelled, or why no dialog could be shown. A save asks before replacing a file, and a name
// typed without an extension gets the chosen type's. Call on the window's thread.
Result<std::optional<std::string>> show_file_dialog(HWND owner, const FileDialog& dialog);

}  // namespace pendalo::host::windows
