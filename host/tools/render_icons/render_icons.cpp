// Build-time tool: renders the logo drawing to the square PNG icons the desktop needs.
//   render_icons <logo.svg> <output folder> <size>...   writes <output folder>/<size>.png
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: render_icons <logo.svg> <output folder> <size>...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
    if (icon == nullptr) {
      fprintf(stderr, "render_icons: %s\n", error->message);
      return 1;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/%d.png", argv[2], size);
    if (!gdk_pixbuf_save(icon, path, "png", &error, nullptr)) {
      fprintf(stderr, "render_icons: %s\n", error->message);
      return 1;
    }
    g_object_unref(icon);
  }
  return 0;
}
