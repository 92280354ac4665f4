#pragma once
// File names by their extension: the one rule every part uses to tell a scheme file from a
// sound file, and to complete a name typed without its extension.
#include <string>
#include <string_view>

namespace pendalo::host {

// True when `name` ends in `extension` (".pendalo"), letters compared without their case.
bool has_extension(std::string_view name, std::string_view extension);

// `path` ending in `extension`: kept when it has it in any letter case, else with it added, so
// that a name typed without it, or with another, still gets the type it is saved as.
std::string with_extension(std::string_view path, std::string_view extension);

}  // namespace pendalo::host
