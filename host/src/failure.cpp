/*
 * Formats failures for the user: report_failure writes one error line and returns the exit status
 * to use, and unguarded_notice builds a one-line warning with control characters turned into
 * spaces.
 */
#include "pendalo/host/failure.hpp"

#include "pendalo/host/settings.hpp"

namespace pendalo::host {

int report_failure(const Error& error, std::ostream& out) {
  out << "error while running " << settings::product_name << ": " << error.message << std::endl;
  return failure_exit_status;
}

std::string unguarded_notice(std::string_view reason) {
  std::string line = std::string(settings::product_name) +
                     " runs without single-instance protection: " + std::string(reason);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return line;
}

}  // namespace pendalo::host
