#include <gdk/gdk.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "../glib/glib.stop_signals.hpp"
#include "gtk_webkit.files.hpp"
#include "gtk_webkit.listen.hpp"
#include "gtk_webkit.webview.hpp"

namespace pendalo::host {
namespace {

using gtk_webkit::RunState;

struct Session {
  const BackendHooks* hooks;
  GtkWidget* window = nullptr;  // null once destroyed
  WindowOps ops;
};

WindowState state_of(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  auto flags =
      gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GDK_WINDOW_STATE_WITHDRAWN;
  return WindowState{gtk_widget_get_visible(window) && gtk_widget_get_mapped(window) &&
                         (flags & GDK_WINDOW_STATE_WITHDRAWN) == 0,
                     (flags & GDK_WINDOW_STATE_ICONIFIED) != 0,
                     gtk_window_is_active(GTK_WINDOW(window)) != 0};
}

void bring_forward(GtkWidget* window, std::string_view activation_token) {
  // With the launcher's token the compositor (Wayland) lets the window come forward, and the
  // launcher's startup sequence (X11) ends instead of running into its timeout.
  if (!activation_token.empty())
    gtk_window_set_startup_id(GTK_WINDOW(window), std::string(activation_token).c_str());
  guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  // Window managers refuse focus to a request without a real time stamp; a hand-over comes
  // with no input event, so the X server's clock stands in for one.
  if (GdkWindow* gdk_window = gtk_widget_get_window(window);
      gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window))
    timestamp = gdk_x11_get_server_time(gdk_window);
#endif
  gtk_window_present_with_time(GTK_WINDOW(window), timestamp);
}

// Closing the window unmaps the view, which WebKit reports to the page as the page becoming
// hidden; the page then stores the automatic pause it makes for a hidden window, and the next
// start comes up paused although the window was in view when it was closed. Ending the page
// before the window goes keeps it from seeing that. What the page stored before survives: Web
// Storage writes are handed to WebKit's storage process as they are made, and that process
// goes through the normal teardown.
// Delete when WebKit stops reporting a view that is being destroyed as hidden.
gboolean end_page_before_closing(GtkWidget*, GdkEvent*, gpointer view) {
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view));
  return FALSE;  // the window goes on closing
}

gboolean wake(gint, GIOCondition, gpointer data) {
  auto& session = *static_cast<Session*>(data);
  gtk_webkit::shielded(
      [&] { session.hooks->on_wake(session.window != nullptr ? &session.ops : nullptr); });
  return G_SOURCE_CONTINUE;
}

gboolean beat(gpointer data) {
  const auto& hooks = *static_cast<const BackendHooks*>(data);
  bool over = false;
  gtk_webkit::shielded([&] { over = hooks.heartbeat(); });
  if (over && gtk_main_level() > 0) gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

}  // namespace

Outcome run_window(const LaunchSpec& launch, const BackendHooks& hooks) {
  std::string name(launch.application_id);
  g_set_prgname(name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return Error{display != nullptr && display[0] != '\0'
                     ? "cannot open display " + std::string(display)
                     : std::string("cannot open display (DISPLAY is not set)")};
  }
  g_set_application_name("Pendalo");

  RunState state{{}, &launch, &hooks};
  Session session{&hooks, nullptr, {}};
  // An unseen view still needs a window to live in, with a size: one drawn off screen.
  session.window = launch.shown ? gtk_window_new(GTK_WINDOW_TOPLEVEL) : gtk_offscreen_window_new();
  if (session.window == nullptr) return Error{"cannot create the window"};
  GtkWindow* window = GTK_WINDOW(session.window);
  gtk_widget_set_name(session.window, std::string(launch.window.label).c_str());
  gtk_window_set_title(window, std::string(launch.window.title).c_str());
  gtk_window_set_default_size(window, launch.window.width, launch.window.height);
  gtk_window_set_resizable(window, launch.window.resizable);
  gtk_window_set_icon_name(window, name.c_str());
  GdkGeometry limits{};
  limits.min_width = launch.window.min_width;
  limits.min_height = launch.window.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  g_signal_connect(session.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<Session*>(data)->window = nullptr;
                     if (gtk_main_level() > 0) gtk_main_quit();
                   }),
                   &session);

  session.ops.state = [&session] { return state_of(session.window); };
  session.ops.bring_forward = [&session](std::string_view token) {
    bring_forward(session.window, token);
  };
  session.ops.end_startup = [](std::string_view token) {
    gdk_notify_startup_complete_with_id(std::string(token).c_str());
  };

  WebKitWebView* view = gtk_webkit::create_web_view(launch, hooks, state);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  auto files = gtk_webkit::connect_page_files(view, window, hooks);
  auto listening = gtk_webkit::connect_listening(view);
  session.ops.announce_files = [view] { gtk_webkit::announce_page_files(view); };
  g_signal_connect(session.window, "delete-event", G_CALLBACK(end_page_before_closing), view);
  webkit_web_view_load_uri(view, std::string(launch.start_url).c_str());
  gtk_widget_show_all(session.window);
  if (launch.shown) {
    gtk_window_present(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  guint heartbeat_source =
      hooks.heartbeat ? g_timeout_add_seconds(1, beat, const_cast<BackendHooks*>(&hooks)) : 0;
  // A stop asked for from outside: the hooks hear which, and the loop ends.
  // The page is ended first, as when the window is closed, so it does not see itself hidden.
  glib::StopSignals stops(
      hooks.interrupted ? std::function<void(const char*)>([&hooks, view](const char* signal) {
        gtk_webkit::shielded([&] { hooks.interrupted(signal); });
        webkit_web_view_terminate_web_process(view);
        if (gtk_main_level() > 0) gtk_main_quit();
      })
                        : nullptr);

  // On POSIX the wake handle is a descriptor that turns readable.
  guint wake_source =
      hooks.wake ? g_unix_fd_add(static_cast<gint>(hooks.wake->native), G_IO_IN, wake, &session)
                 : 0;
  gtk_main();
  if (wake_source != 0) g_source_remove(wake_source);
  if (heartbeat_source != 0) g_source_remove(heartbeat_source);
  if (session.window != nullptr) gtk_widget_destroy(session.window);
  if (auto failure = gtk_webkit::take_callback_failure()) return Error{*failure};
  if (!state.failure.empty()) return Error{state.failure};
  return success();
}

}  // namespace pendalo::host
