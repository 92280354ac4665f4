/* Starts a program and waits for the page's first drawn frame on the X screen: the stage is
 * dark where it is empty and the fresh ball shows at the top centre. Prints the wall time from
 * exec and the CPU time of the program and every process it started, then leaves it running.
 *   first_frame <timeout s> -- <program> <args>...     prints "pid wall_ms cpu_ms" */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static double grey(Display* d, Window root, int x, int y) {
  XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 765.0;
}

/* The fields of /proc/<pid>/stat after the process name (which may hold spaces and
 * parentheses, hence the last ')'), read into buf; NULL when the process is gone. */
static char* stat_fields(pid_t pid, char* buf, size_t size) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = fopen(path, "r");
  if (f == NULL) return NULL;
  size_t len = fread(buf, 1, size - 1, f);
  fclose(f);
  buf[len] = 0;
  char* close = strrchr(buf, ')');
  return close == NULL ? NULL : close + 2;
}

/* utime + stime of pid and all its descendants, in ms. */
static double tree_cpu_ms(pid_t top) {
  double total = 0;
  pid_t tree[4096];
  int n = 1;
  tree[0] = top;
  for (int changed = 1; changed;) {
    changed = 0;
    DIR* proc = opendir("/proc");
    struct dirent* e;
    while ((e = readdir(proc)) != NULL) {
      pid_t pid = (pid_t)atoi(e->d_name);
      if (pid <= 0) continue;
      char buf[1024];
      char* fields = stat_fields(pid, buf, sizeof buf);
      if (fields == NULL) continue;
      int ppid = 0;
      sscanf(fields, "%*c %d", &ppid);
      int known = 0, parent_known = 0;
      for (int i = 0; i < n; ++i) {
        if (tree[i] == pid) known = 1;
        if (tree[i] == ppid) parent_known = 1;
      }
      if (!known && parent_known && n < 4096) {
        tree[n++] = pid;
        changed = 1;
      }
    }
    closedir(proc);
  }
  long ticks = sysconf(_SC_CLK_TCK);
  for (int i = 0; i < n; ++i) {
    char buf[1024];
    char* fields = stat_fields(tree[i], buf, sizeof buf);
    if (fields == NULL) continue;
    unsigned long utime = 0, stime = 0;
    /* fields after the name: state(3) ... utime(14) stime(15) */
    sscanf(fields, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    total += (utime + stime) * 1000.0 / ticks;
  }
  return total;
}

int main(int argc, char** argv) {
  if (argc < 4 || strcmp(argv[2], "--") != 0) {
    fprintf(stderr, "usage: first_frame <timeout s> -- <program> <args>...\n");
    return 2;
  }
  double timeout = atof(argv[1]) * 1000;
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) return 1;
  Window root = DefaultRootWindow(d);
  /* A window of an earlier run still on the screen would look like a first frame. */
  for (int i = 0; grey(d, root, 640, 152) > 0.3; ++i) {
    if (i == 5000) {
      fprintf(stderr, "first_frame: the screen is not clear\n");
      return 1;
    }
    usleep(1000);
  }
  double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    /* The program outlives this one; it must not hold the caller's output open. */
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  for (;;) {
    if (grey(d, root, 200, 560) < 0.3 && grey(d, root, 640, 152) > 0.3) break;
    if (now_ms() - start > timeout) {
      fprintf(stderr, "first_frame: no stage after %.0f ms\n", timeout);
      kill(child, SIGKILL);
      return 1;
    }
    usleep(1000);
  }
  double wall = now_ms() - start;
  printf("%d %.0f %.0f\n", child, wall, tree_cpu_ms(child));
  return 0;
}
