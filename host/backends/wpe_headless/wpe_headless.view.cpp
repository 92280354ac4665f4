// The unseen view of an export from the command line, with no display: WPE WebKit drawing into
// memory through its FreeDesktop backend's shared-memory export, which needs neither a display
// nor a GPU. The same page and engine as the window's view, with the same hooks: the origin's
// scheme answered from the asset table, navigation kept to the origin, no storage kept, the
// job's script run before the page's and its messages taken on the export channel.
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>
#include <wpe/wpe.h>

#include <exception>
#include <functional>
#include <string>

#include "../glib/glib.stop_signals.hpp"
#include "../webkit/webkit.page_hooks.hpp"
#include "pendalo/host/backend.hpp"

namespace pendalo::host {
namespace {

using webkit::property_text;

// What the engine is told back once the page posted; the page waits for these answers before
// it sends more (the window's engine gives postMessage a promise that does this itself).
constexpr const char* answer_function = "__pendaloChannelAnswer";

struct Run {
  const LaunchSpec* launch;
  const BackendHooks* hooks;
  GMainLoop* loop;
  WebKitWebView* view = nullptr;
  wpe_view_backend_exportable_fdo* exportable = nullptr;
  std::string failure;
  bool over = false;
};

void end(Run& run) {
  run.over = true;
  g_main_loop_quit(run.loop);
}

// An exception must never unwind into WebKit's or GLib's C code: a callback runs its work here,
// and a failure ends the loop for run_window to report.
template <class Work>
void shielded(Run& run, Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& error) {
    if (run.failure.empty()) run.failure = error.what();
    end(run);
  } catch (...) {
    if (run.failure.empty()) run.failure = "unknown failure";
    end(run);
  }
}

// Nobody looks at the frames: each is given back at once, so the page keeps drawing as it would.
void frame_drawn(void* data, wpe_fdo_shm_exported_buffer* buffer) {
  auto& run = *static_cast<Run*>(data);
  wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(run.exportable, buffer);
  wpe_view_backend_exportable_fdo_dispatch_frame_complete(run.exportable);
}

void answer_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  shielded(run, [&] { webkit::answer_scheme_request(request, *run.hooks); });
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  return webkit::decide_policy(decision, type, *run.launch, *run.hooks,
                               [&run](auto&& work) { shielded(run, work); });
}

void console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (message == nullptr || !jsc_value_is_object(message) || !run.hooks->page_console) return;
  shielded(run, [&] {
    run.hooks->page_console(property_text(message, "level"), property_text(message, "text"));
  });
}

void page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  if (run.over) return;
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  bool over = false;
  if (message != nullptr && jsc_value_is_object(message) && run.hooks->page_message) {
    shielded(run, [&] {
      over =
          run.hooks->page_message(property_text(message, "kind"), property_text(message, "text"));
    });
  }
  if (over || run.over) return end(run);
  std::string answer = std::string(answer_function) + "();";
  webkit_web_view_run_javascript(run.view, answer.c_str(), nullptr, nullptr, nullptr);
}

// Gives the channel's postMessage the promise the page awaits: settled, in order, when the host
// has taken the message. Run before the page's scripts.
std::string answering_channel_script(std::string_view channel) {
  std::string name(channel);
  return "(() => {\n"
         "  const handler = window.webkit.messageHandlers['" +
         name +
         "'];\n"
         "  const post = handler.postMessage.bind(handler);\n"
         "  const waiting = [];\n"
         "  window." +
         answer_function +
         " = () => { const settle = waiting.shift(); if (settle) settle(false); };\n"
         "  handler.postMessage = (message) => new Promise((settle) => { waiting.push(settle); "
         "post(message); });\n"
         "})();";
}

WebKitUserContentManager* page_content(Run& run) {
  const LaunchSpec& launch = *run.launch;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!launch.console_script.empty() && !launch.console_channel.empty()) {
    std::string signal = "script-message-received::" + std::string(launch.console_channel);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(console_message), &run);
    webkit_user_content_manager_register_script_message_handler(
        content, std::string(launch.console_channel).c_str());
    webkit::add_script(content, std::string(launch.console_script));
  }
  if (!launch.message_channel.empty()) {
    std::string signal = "script-message-received::" + std::string(launch.message_channel);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(page_message), &run);
    webkit_user_content_manager_register_script_message_handler(
        content, std::string(launch.message_channel).c_str());
    webkit::add_script(content, answering_channel_script(launch.message_channel));
  }
  if (!launch.page_script.empty()) webkit::add_script(content, launch.page_script);
  return content;
}

void web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  run.failure = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                    ? "the web view ran out of memory"
                    : "the web view stopped unexpectedly";
  end(run);
}

gboolean heartbeat(gpointer data) {
  auto& run = *static_cast<Run*>(data);
  shielded(run, [&] {
    if (run.hooks->heartbeat()) end(run);
  });
  return G_SOURCE_CONTINUE;
}

}  // namespace

Outcome run_window(const LaunchSpec& launch, const BackendHooks& hooks) {
  if (launch.shown) return Error{"this program only renders exports; run pendalo for the window"};
  // No display means no accessibility bus either: without this the engine warns that it found
  // none, on the standard error an export keeps for its own lines.
  g_setenv("NO_AT_BRIDGE", "1", FALSE);
  if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1") || !wpe_fdo_initialize_shm())
    return Error{"cannot start the headless web view (WPE's FreeDesktop backend)"};

  Run run{&launch, &hooks, g_main_loop_new(nullptr, FALSE), nullptr, nullptr, {}, false};
  static const wpe_view_backend_exportable_fdo_client client{nullptr, nullptr, frame_drawn, nullptr,
                                                             nullptr};
  run.exportable = wpe_view_backend_exportable_fdo_create(
      &client, &run, static_cast<uint32_t>(launch.window.width),
      static_cast<uint32_t>(launch.window.height));
  if (run.exportable == nullptr) return Error{"cannot start the headless web view"};
  WebKitWebViewBackend* backend = webkit_web_view_backend_new(
      wpe_view_backend_exportable_fdo_get_view_backend(run.exportable),
      [](gpointer exportable) {
        wpe_view_backend_exportable_fdo_destroy(
            static_cast<wpe_view_backend_exportable_fdo*>(exportable));
      },
      run.exportable);

  // It keeps nothing: it must not share a running window's storage.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  std::string scheme(launch.origin_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_scheme_request, &run,
                                         nullptr);
  if (launch.view.origin_is_secure) {
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), scheme.c_str());
  }
  WebKitUserContentManager* content = page_content(run);
  run.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context",
                                          context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(context);
  webkit_settings_set_enable_javascript(webkit_web_view_get_settings(run.view),
                                        launch.view.scripts);
  g_signal_connect(run.view, "decide-policy", G_CALLBACK(decide_policy), &run);
  g_signal_connect(run.view, "web-process-terminated", G_CALLBACK(web_process_ended), &run);
  webkit_web_view_load_uri(run.view, std::string(launch.start_url).c_str());

  guint beat = hooks.heartbeat ? g_timeout_add_seconds(1, heartbeat, &run) : 0;
  {
    // A stop asked for from outside: the hooks hear which, and the loop ends.
    glib::StopSignals stops(hooks.interrupted
                                ? std::function<void(const char*)>([&run](const char* signal) {
                                    shielded(run, [&] { run.hooks->interrupted(signal); });
                                    end(run);
                                  })
                                : nullptr);
    g_main_loop_run(run.loop);
  }
  if (beat != 0) g_source_remove(beat);
  g_object_unref(run.view);
  g_main_loop_unref(run.loop);
  if (!run.failure.empty()) return Error{run.failure};
  return success();
}

}  // namespace pendalo::host
