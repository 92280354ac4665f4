#include "pendalo/host/app.hpp"
#include "pendalo/host/platform.hpp"

int main(int argc, char** argv) {
  return pendalo::host::run_app(pendalo::host::platform::arguments(argc, argv));
}
