#include "pendalo/host/windows/file_failure.hpp"

#include <windows.h>

#include "pendalo/host/windows/wide_text.hpp"

// A user past their disk quota; mingw-w64's headers lack the name the system gives it.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace pendalo::host::windows {

FileFailure write_failure(unsigned long code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
      return FileFailure::disk_full;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // Another program holds the file open without sharing it: to the player the file is locked.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFailure::denied;
    default:
      return FileFailure::other;
  }
}

FileError file_error(const char* what, unsigned long code) {
  return FileError{write_failure(code), system_error(what, code)};
}

}  // namespace pendalo::host::windows
