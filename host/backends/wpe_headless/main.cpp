// The export from the command line with no display, as its own program: the window's WebKit and
// this headless one export the same names, so they cannot share a process. `pendalo --export`
// starts this in its place when there is no display to open (see export_view.hpp).
#include "pendalo/host/app.hpp"
#include "pendalo/host/platform.hpp"

int main(int argc, char** argv) {
  return pendalo::host::run_app(pendalo::host::platform::arguments(argc, argv));
}
