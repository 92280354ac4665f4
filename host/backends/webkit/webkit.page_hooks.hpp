// The page's hooks inside a WebKit view, for both ports this program uses: the window's WebKitGTK
// and the display-less export's WPE WebKit. The two ports spell their API alike but cannot share
// a process, so this is compiled into each backend: include it after the port's own header
// (<webkit2/webkit2.h> or <wpe/webkit.h>). What to serve and where the view may go is decided in
// portable code (the hooks, navigation_policy.hpp); these only carry the answer to the engine.
// None of them may let an exception out: each backend calls them inside its own shield.
#pragma once

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "pendalo/host/backend.hpp"
#include "pendalo/host/navigation_policy.hpp"

namespace pendalo::host::webkit {

// Answers a request to the origin's scheme with what `hooks.serve` gives for its URI.
inline void answer_scheme_request(WebKitURISchemeRequest* request, const BackendHooks& hooks) {
  auto asset = hooks.serve(webkit_uri_scheme_request_get_uri(request));
  if (!asset) {
    GError* error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, asset.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::string(std::move(asset.value().bytes));
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  std::string type(asset.value().content_type);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // Without the header fetch() sees no type, and the core module cannot compile while it streams.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

inline NavigationKind navigation_kind(WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return NavigationKind::response;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return NavigationKind::new_window;
    default:
      return NavigationKind::navigation;
  }
}

// The verdict for a "decide-policy" signal; the handler returns what this returns. The hooks are
// asked inside `shield` (the backend's own), and a failure there refuses the navigation.
template <class Shield>
gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       const LaunchSpec& launch, const BackendHooks& hooks, Shield&& shield) {
  NavigationKind kind = navigation_kind(type);
  const char* uri = nullptr;
  if (kind != NavigationKind::response) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  }
  NavigationVerdict verdict = NavigationVerdict::ignore;
  shield([&] { verdict = navigation_verdict(kind, uri, launch.view, hooks); });
  switch (verdict) {
    case NavigationVerdict::engine_decides:
      return FALSE;
    case NavigationVerdict::use:
      webkit_policy_decision_use(decision);
      return TRUE;
    case NavigationVerdict::ignore:
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The text of a string property of a message the page posted; empty for anything else.
inline std::string property_text(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value != nullptr && jsc_value_is_string(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = chars != nullptr ? chars : "";
    g_free(chars);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

// Runs `source` in the top frame before the page's own scripts.
inline void add_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace pendalo::host::webkit
