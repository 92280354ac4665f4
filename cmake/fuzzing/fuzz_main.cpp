// The entry point of every fuzz target (see fuzz_target.hpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.hpp"

namespace pendalo::fuzz {

void broken(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "rule broken at %s:%d: %s\n", file, line, rule);
  std::abort();
}

}  // namespace pendalo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pendalo::fuzz::exercise({data, size});
  return 0;
}
