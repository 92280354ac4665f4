/*
 * Converts between UTF-16 and UTF-8 for Windows calls and turns Windows error codes into UTF-8
 * messages. Both converters measure first and convert second. They return an empty string both for
 * empty input and for a failed conversion.
 */
#include "pendalo/host/windows/wide_text.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace pendalo::host::windows {

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  // Without WC_ERR_INVALID_CHARS the conversion replaces lone surrogates instead of failing.
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

std::wstring wide_from_utf8(std::string_view text) {
  if (text.empty()) return {};
  int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::vector<std::string> arguments_from_command_line(std::wstring_view command_line) {
  // CommandLineToArgvW reads up to a terminating NUL, which a string_view need not have.
  std::wstring terminated(command_line);
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(terminated.c_str(), &count);
  // A command line that cannot be split gives no arguments at all, not even the program name.
  if (argv == nullptr) return {};
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  // All strings are copied before the single LocalFree releases the array returned by
  // CommandLineToArgvW.
  for (int i = 0; i < count; ++i) args.push_back(utf8_from_wide(argv[i]));
  ::LocalFree(argv);
  return args;
}

std::string system_error(const std::string& what, unsigned long code) {
  LPWSTR text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates text, so the pointer's address is
  // passed cast to LPWSTR, and LocalFree releases it.
  std::string description = length > 0 ? utf8_from_wide({text, length}) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // Trims the line ending and final period so the description can close the caller's sentence.
  // With no text left the code stands in, as in "cannot create X: system error 5".
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                  description.back() == ' ' || description.back() == '.'))
    description.pop_back();
  if (description.empty()) description = "system error " + std::to_string(code);
  return what + ": " + description;
}

}  // namespace pendalo::host::windows
