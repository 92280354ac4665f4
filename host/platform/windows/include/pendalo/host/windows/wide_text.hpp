#pragma once
// Windows speaks UTF-16; the portable host speaks UTF-8. Text crosses here, at the system calls.
#include <string>
#include <string_view>
#include <vector>

namespace pendalo::host::windows {

// A lone surrogate (which file names and command lines may hold) becomes U+FFFD, so one bad
// character never drops or cuts a whole argument.
std::string utf8_from_wide(std::wstring_view text);

// Invalid UTF-8 becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// Splits a command line by the system's rules (quotes, backslashes), program path first.
std::vector<std::string> arguments_from_command_line(std::wstring_view command_line);

// "<what>: <the system's description of `code`>".
std::string system_error(const std::string& what, unsigned long code);

}  // namespace pendalo::host::windows
