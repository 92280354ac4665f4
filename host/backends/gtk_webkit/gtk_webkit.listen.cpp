/*
 * Ties the page's word that it is listening to the answer WebKit gets for each media permission
 * request. connect_listening turns media streams on, takes references to the view and its content
 * manager, and connects two handlers that share one ListenChannel. page_said records the listening
 * flag from the page's script message, and permission_asked hands that flag, with the request's
 * device kinds, to allow_capture. The deleter disconnects both handlers, unregisters the channel
 * and drops both references.
 */
#include "gtk_webkit.listen.hpp"

#include <string>

#include "gtk_webkit.webview.hpp"
#include "pendalo/host/microphone_policy.hpp"

namespace pendalo::host::gtk_webkit {

struct ListenChannel {
  WebKitUserContentManager* content;
  WebKitWebView* view;
  gulong message_handler = 0;
  gulong permission_handler = 0;
  // Starts false, so until the page's first message every request is decided as not listening; a
  // message that is not an object sets it false.
  bool listening = false;
};

namespace {

gboolean page_said(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto& channel = *static_cast<ListenChannel*>(data);
  shielded([&] {
    channel.listening =
        jsc_value_is_object(message) && listening_from(property_text(message, "listening"));
  });
  // Answered once the word is taken, so the page asks for the microphone only after it.
  JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(message), channel.listening);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

CaptureRequest capture_request(WebKitWebView* view, WebKitPermissionRequest* request) {
  const char* uri = webkit_web_view_get_uri(view);
  // The view's URI, or empty when it has none, with all three device kinds false; a request that
  // is not for user media reaches allow_capture with them still false.
  CaptureRequest asked{uri != nullptr ? uri : "", false, false, false};
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return asked;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  asked.audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
  asked.video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
  asked.display = webkit_user_media_permission_is_for_display_device(media) != FALSE;
  return asked;
}

// Every request is answered here, so nothing falls to the view's own default.
gboolean permission_asked(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& channel = *static_cast<const ListenChannel*>(data);
  bool allowed = false;
  // If the policy check throws, allowed stays false, so a failure denies the request.
  shielded([&] { allowed = allow_capture(capture_request(view, request), channel.listening); });
  if (allowed) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace

void ListenChannelDeleter::operator()(ListenChannel* channel) const {
  if (channel->message_handler != 0)
    g_signal_handler_disconnect(channel->content, channel->message_handler);
  // The window is destroyed before the channel lets go: the view we hold a reference to is then
  // disposed, and its handlers went with it.
  if (channel->permission_handler != 0 &&
      g_signal_handler_is_connected(channel->view, channel->permission_handler))
    g_signal_handler_disconnect(channel->view, channel->permission_handler);
  webkit_user_content_manager_unregister_script_message_handler(
      channel->content, std::string(listen_channel).c_str());
  g_object_unref(channel->content);
  g_object_unref(channel->view);
  delete channel;
}

std::unique_ptr<ListenChannel, ListenChannelDeleter> connect_listening(WebKitWebView* view) {
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Both references are dropped only in the deleter, so the view and manager are still there when
  // it disconnects the handlers.
  auto* channel = new ListenChannel{WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content)),
                                    WEBKIT_WEB_VIEW(g_object_ref(view))};
  std::string name(listen_channel);
  std::string signal = "script-message-with-reply-received::" + name;
  channel->message_handler =
      g_signal_connect(content, signal.c_str(), G_CALLBACK(page_said), channel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(),
                                                                         nullptr);
  // The same channel pointer is the data of both handlers, so it must outlive both connections;
  // the deleter disconnects them before it deletes the channel.
  channel->permission_handler =
      g_signal_connect(view, "permission-request", G_CALLBACK(permission_asked), channel);
  return std::unique_ptr<ListenChannel, ListenChannelDeleter>(channel);
}

}  // namespace pendalo::host::gtk_webkit
