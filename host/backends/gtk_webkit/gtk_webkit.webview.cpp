#include "gtk_webkit.webview.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>
#include <string>
#include <utility>

#include "../webkit/webkit.page_hooks.hpp"

namespace pendalo::host::gtk_webkit {
namespace {

void answer_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  shielded(
      [&] { webkit::answer_scheme_request(request, *static_cast<const BackendHooks*>(data)); });
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer data) {
  const auto& state = *static_cast<const RunState*>(data);
  return webkit::decide_policy(decision, type, *state.launch, *state.hooks,
                               [](auto&& work) { shielded(work); });
}

void keep_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

gboolean swallow_control_scroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0;
}

gboolean swallow_zoom_keys(GtkWidget*, GdkEventKey* event, gpointer) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

void console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  const auto& hooks = *static_cast<const BackendHooks*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (message == nullptr || !jsc_value_is_object(message) || !hooks.page_console) return;
  shielded(
      [&] { hooks.page_console(property_text(message, "level"), property_text(message, "text")); });
}

// Each message is answered once it has been handled (true once the session is over): the page
// waits for the answers before it sends much more, so sound it renders faster than the file is
// written never piles up between the two processes.
gboolean page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer data) {
  const auto& hooks = *static_cast<const BackendHooks*>(data);
  bool over = false;
  if (jsc_value_is_object(message) && hooks.page_message) {
    shielded([&] {
      over = hooks.page_message(property_text(message, "kind"), property_text(message, "text"));
    });
  }
  JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(message), over);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  if (over && gtk_main_level() > 0) gtk_main_quit();
  return TRUE;
}

// The page's own channel and script, for a view that works unseen.
void page_channel(WebKitUserContentManager* content, const LaunchSpec& launch,
                  const BackendHooks& hooks) {
  if (!launch.message_channel.empty()) {
    std::string channel(launch.message_channel);
    std::string signal = "script-message-with-reply-received::" + channel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(page_message),
                     const_cast<BackendHooks*>(&hooks));
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel.c_str(),
                                                                           nullptr);
  }
  if (!launch.page_script.empty()) webkit::add_script(content, launch.page_script);
}

WebKitUserContentManager* console_forwarding(const LaunchSpec& launch, const BackendHooks& hooks) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (launch.console_script.empty() || launch.console_channel.empty()) return content;
  std::string channel(launch.console_channel);
  std::string signal = "script-message-received::" + channel;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(console_message),
                   const_cast<BackendHooks*>(&hooks));
  webkit_user_content_manager_register_script_message_handler(content, channel.c_str());
  webkit::add_script(content, std::string(launch.console_script));
  return content;
}

void web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
    return;  // the host ended it, closing the window
  auto& state = *static_cast<RunState*>(data);
  state.failure = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                      ? "the web view ran out of memory"
                      : "the web view stopped unexpectedly";
  gtk_main_quit();
}

// The name of the GL renderer this machine gives a new context, read from a throwaway context
// on Mesa's surfaceless display (one nobody else holds, so it can be closed again). Empty when
// there is no such display or no context can be made.
std::string gl_renderer() {
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get_display == nullptr) return {};
  EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) == EGL_FALSE) return {};
  std::string name;
  const EGLint config_wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  const EGLint context_wanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  // A surfaceless display may offer no configs at all; a context then needs none.
  if (eglChooseConfig(display, config_wanted, &config, 1, &configs) == EGL_FALSE || configs < 1) {
    config = EGL_NO_CONFIG_KHR;
  }
  EGLContext context = eglBindAPI(EGL_OPENGL_ES_API) == EGL_TRUE
                           ? eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted)
                           : EGL_NO_CONTEXT;
  if (context != EGL_NO_CONTEXT &&
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    constexpr unsigned int gl_renderer_name = 0x1F01;  // GL_RENDERER
    const unsigned char* text = get_string != nullptr ? get_string(gl_renderer_name) : nullptr;
    if (text != nullptr) name = reinterpret_cast<const char*>(text);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  eglTerminate(display);
  return name;
}

// What a shielded callback caught; one at a time, since one ends the loop.
std::optional<std::string> callback_failure;

}  // namespace

void stop_for_failure(const char* what) noexcept {
  try {
    if (!callback_failure) callback_failure = what;
  } catch (...) {
  }
  if (gtk_main_level() > 0) gtk_main_quit();
}

std::optional<std::string> take_callback_failure() { return std::exchange(callback_failure, {}); }

WebKitWebView* create_web_view(const LaunchSpec& launch, const BackendHooks& hooks,
                               RunState& state) {
  // A view that works unseen keeps nothing: it must not share a running window's storage.
  WebKitWebsiteDataManager* data =
      launch.data_dir.empty() ? webkit_website_data_manager_new_ephemeral()
                              : webkit_website_data_manager_new(
                                    "base-data-directory", launch.data_dir.c_str(),
                                    "base-cache-directory", launch.cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  std::string scheme(launch.origin_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_scheme_request,
                                         const_cast<BackendHooks*>(&hooks), nullptr);
  const ViewRules& rules = launch.view;
  if (rules.origin_is_secure) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  }

  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies(
      "autoplay", rules.autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND,
      nullptr);
  WebKitUserContentManager* content = console_forwarding(launch, hooks);
  page_channel(content, launch, hooks);
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies",
                                   policies, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(policies);
  g_object_unref(context);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, rules.scripts);
  webkit_settings_set_enable_developer_extras(settings, rules.developer_tools);
  // The stage is one full-window 2D canvas redrawn every frame. Drawn through GL it cost about
  // three times the CPU per frame where GL is software (Mesa's llvmpipe) and showed a third of
  // the frames; drawn on the CPU it is composited as an image like any other layer.
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  const char* always_software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  std::string renderer = gl_renderer();
  if (!composites(rules, GlFacts{renderer, always_software != nullptr ? always_software : ""})) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &state);
  if (!rules.context_menu) {
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
  }
  if (!rules.zoom_shortcuts) {
    g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keep_zoom), nullptr);
    g_signal_connect(view, "scroll-event", G_CALLBACK(swallow_control_scroll), nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(swallow_zoom_keys), nullptr);
  }
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_ended), &state);
  // The view that never receives a drop cannot be navigated by one, and the page never sees it.
  if (!rules.drops_reach_page) gtk_drag_dest_unset(GTK_WIDGET(view));
  return view;
}

}  // namespace pendalo::host::gtk_webkit
