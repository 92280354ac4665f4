// Test helper: stands in for a running instance that hangs. It holds the instance lock and
// listens on the instance socket but never accepts, so a launch's hand-over is taken by the
// kernel and never answered. Prints "ready" once it listens, then waits to be killed.
//   deaf_instance <instance folder>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: deaf_instance <instance folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  ::mkdir(dir.c_str(), 0700);
  int lock = ::open((dir + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    std::perror("deaf_instance: lock");
    return 1;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir + "/instance.sock";
  if (path.size() >= sizeof(address.sun_path)) return 1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 8) != 0) {
    std::perror("deaf_instance: listen");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
