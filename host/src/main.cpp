/*
 * Turns the command line into arguments, returns at once with a status when export_without_display
 * yields one, and otherwise runs the app.
 */
#include "pendalo/host/app.hpp"
#include "pendalo/host/platform.hpp"

int main(int argc, char** argv) {
  auto args = pendalo::host::platform::arguments(argc, argv);
  if (auto status = pendalo::host::platform::export_without_display(args)) return *status;
  return pendalo::host::run_app(args);
}
