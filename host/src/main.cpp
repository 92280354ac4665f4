#include <string>
#include <vector>

#include "pendalo/host/app.hpp"

int main(int argc, char** argv) {
  return pendalo::host::run_app(std::vector<std::string>(argv, argv + argc));
}
