/* Watches the X screen for a while and reports how often and how much of it was repainted: the
 * frames a program actually shows, whatever draws them (the host cannot be asked). Every damage
 * notification is one update of the screen since the last; its region is taken and measured.
 *   frame_rate <seconds>     prints "updates_per_s mean_damaged_pixels_per_update" */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: frame_rate <seconds>\n");
    return 2;
  }
  double span = atof(argv[1]);
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) return 1;
  int damage_event, damage_error, fixes_event, fixes_error;
  if (!XDamageQueryExtension(d, &damage_event, &damage_error) ||
      !XFixesQueryExtension(d, &fixes_event, &fixes_error)) {
    fprintf(stderr, "frame_rate: no DAMAGE or XFIXES extension\n");
    return 1;
  }
  Window root = DefaultRootWindow(d);
  Damage damage = XDamageCreate(d, root, XDamageReportNonEmpty);
  XserverRegion parts = XFixesCreateRegion(d, NULL, 0);
  XDamageSubtract(d, damage, None, None);
  XSync(d, False);
  long updates = 0;
  double pixels = 0;
  double end = now_s() + span;
  int fd = ConnectionNumber(d);
  while (now_s() < end) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != damage_event + XDamageNotify) continue;
      XDamageSubtract(d, damage, None, parts);
      int n = 0;
      XRectangle* rects = XFixesFetchRegion(d, parts, &n);
      for (int i = 0; i < n; ++i) pixels += (double)rects[i].width * rects[i].height;
      if (rects != NULL) XFree(rects);
      ++updates;
    }
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fd, &in);
    struct timeval wait = {0, 20000};
    select(fd + 1, &in, NULL, NULL, &wait);
  }
  printf("%.1f %.0f\n", updates / span, updates > 0 ? pixels / updates : 0);
  return 0;
}
