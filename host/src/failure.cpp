#include "pendalo/host/failure.hpp"

#include "pendalo/host/settings.hpp"

namespace pendalo::host {

int reportFailure(const Error& error, std::ostream& out) {
  out << "error while running " << settings::productName << ": " << error.message << std::endl;
  return failureExitStatus;
}

}  // namespace pendalo::host
