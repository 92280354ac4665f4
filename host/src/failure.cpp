#include "pendalo/host/failure.hpp"

#include "pendalo/host/settings.hpp"

namespace pendalo::host {

int report_failure(const Error& error, std::ostream& out) {
  out << "error while running " << settings::product_name << ": " << error.message << std::endl;
  return failure_exit_status;
}

}  // namespace pendalo::host
