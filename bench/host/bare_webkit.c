/* The peer the host is measured against: the plainest WebKitGTK window that can run the same
 * page. It serves the files of a folder (read from disk, no compression) on a custom scheme
 * with the Content-Type header, allows autoplay and keeps a persistent profile, as the page
 * needs, and nothing else.
 *   bare_webkit <page folder> <profile folder> */
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* page_dir;

static const char* type_of(const char* path) {
  const char* dot = strrchr(path, '.');
  if (dot == NULL) return "application/octet-stream";
  if (strcmp(dot, ".html") == 0) return "text/html";
  if (strcmp(dot, ".js") == 0) return "text/javascript";
  if (strcmp(dot, ".wasm") == 0) return "application/wasm";
  if (strcmp(dot, ".wav") == 0) return "audio/x-wav";
  return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer unused) {
  (void)unused;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path == NULL || strcmp(path, "/") == 0 || strstr(path, "..") != NULL) path = "/index.html";
  char* file = g_build_filename(page_dir, path, NULL);
  char* bytes = NULL;
  gsize size = 0;
  if (!g_file_get_contents(file, &bytes, &size, NULL)) {
    g_free(file);
    file = g_build_filename(page_dir, "index.html", NULL);
    path = "/index.html";
    g_file_get_contents(file, &bytes, &size, NULL);
  }
  g_free(file);
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)size);
  webkit_uri_scheme_response_set_content_type(response, type_of(path));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type_of(path));
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

static void print_title(WebKitWebView* view, GParamSpec* unused, gpointer data) {
  (void)unused;
  (void)data;
  printf("%s\n", webkit_web_view_get_title(view));
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    g_printerr("usage: bare_webkit <page folder> <profile folder>\n");
    return 2;
  }
  page_dir = argv[1];
  gtk_init(&argc, &argv);
  char* data = g_build_filename(argv[2], "data", NULL);
  char* cache = g_build_filename(argv[2], "cache", NULL);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, NULL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "bare");
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  /* BARE_FPS=1 prints how many animation frames the page ran in each 2 s, on standard output,
   * by counting the page's own callbacks (no loop of its own to keep the view busy) and
   * showing the count as the page's title. */
  if (g_getenv("BARE_FPS") != NULL) {
    webkit_user_content_manager_add_script(
        content,
        webkit_user_script_new(
            "(() => { let n = 0; const raf = window.requestAnimationFrame.bind(window);"
            " window.requestAnimationFrame = (cb) => raf((t) => { n++; cb(t); });"
            " setInterval(() => { document.title = 'frames per s ' + n / 2; n = 0; }, 2000); })();",
            WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL,
            NULL));
  }
  /* BARE_PROBE=<file> runs a measuring script of the bench's own before the page's scripts; it
   * reports by setting the page's title, which is printed as for BARE_FPS. */
  const char* probe = g_getenv("BARE_PROBE");
  if (probe != NULL) {
    char* source = NULL;
    if (!g_file_get_contents(probe, &source, NULL, NULL)) {
      g_printerr("bare_webkit: cannot read %s\n", probe);
      return 2;
    }
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL));
    g_free(source);
  }
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies",
                              policies, "user-content-manager", content, NULL));
  if (g_getenv("BARE_FPS") != NULL || probe != NULL) {
    g_signal_connect(view, "notify::title", G_CALLBACK(print_title), NULL);
  }
  /* BARE_ACCELERATION=never|always tries the web view's compositing modes on the same page. */
  const char* accel = g_getenv("BARE_ACCELERATION");
  if (accel != NULL) {
    WebKitHardwareAccelerationPolicy policy = strcmp(accel, "never") == 0
                                                  ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                  : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), policy);
  }
  /* BARE_CANVAS_ACCELERATION=0 draws 2D canvases on the CPU even while compositing. */
  const char* canvas_accel = g_getenv("BARE_CANVAS_ACCELERATION");
  if (canvas_accel != NULL) {
    webkit_settings_set_enable_2d_canvas_acceleration(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), strcmp(canvas_accel, "0") != 0);
  }
  /* BARE_FEATURES="Name=0,Name=1" sets WebKit's named features (webkit_settings_get_all_features
   * lists them), to try its damage tracking and painting modes on the same page. */
  const char* features = g_getenv("BARE_FEATURES");
  if (features != NULL) {
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    WebKitFeatureList* all = webkit_settings_get_all_features();
    gchar** pairs = g_strsplit(features, ",", -1);
    for (gchar** pair = pairs; *pair != NULL; pair++) {
      gchar** kv = g_strsplit(*pair, "=", 2);
      gboolean found = FALSE;
      for (gsize i = 0; kv[0] != NULL && kv[1] != NULL && i < webkit_feature_list_get_length(all);
           i++) {
        WebKitFeature* feature = webkit_feature_list_get(all, i);
        if (strcmp(webkit_feature_get_identifier(feature), kv[0]) == 0) {
          webkit_settings_set_feature_enabled(settings, feature, strcmp(kv[1], "0") != 0);
          found = TRUE;
        }
      }
      if (!found) g_printerr("bare_webkit: no feature %s\n", *pair);
      g_strfreev(kv);
    }
    g_strfreev(pairs);
    webkit_feature_list_unref(all);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
