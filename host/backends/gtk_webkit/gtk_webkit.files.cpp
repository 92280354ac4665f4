#include "gtk_webkit.files.hpp"

#include <string>

#include "gtk_webkit.webview.hpp"
#include "pendalo/host/file_dialog.hpp"
#include "pendalo/host/page_files.hpp"

namespace pendalo::host::gtk_webkit {

struct PageFilesChannel {
  WebKitUserContentManager* content;
  GtkWindow* window;
  const BackendHooks* hooks;
  gulong handler = 0;
  // One dialog at a time: a second request while one is shown is answered as cancelled.
  bool dialog_shown = false;
};

namespace {

void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  JSCValue* value = jsc_value_new_string(context, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A request waiting for its dialog.
struct Pending {
  PageFilesChannel* channel;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;  // what a save writes
  bool saving;
};

void dialog_answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  const BackendHooks& hooks = *pending->channel->hooks;
  std::string json = cancelled_answer();
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen != nullptr) {
      std::string path = chosen;
      g_free(chosen);
      json = pending->saving ? hooks.save_file(path, pending->text) : hooks.open_file(path);
    }
  }
  answer(pending->reply, pending->context, json);
  pending->channel->dialog_shown = false;
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
  g_object_unref(dialog);
}

void show_dialog(PageFilesChannel& channel, WebKitScriptMessageReply* reply, JSCContext* context,
                 const FileDialog& request, std::string text) {
  bool saving = request.kind == DialogKind::save;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, channel.window, saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  for (const FileType& type : request.types) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filter_label(type).c_str());
    for (const auto& extension : type.extensions)
      gtk_file_filter_add_pattern(filter, ("*" + extension).c_str());
    if (!type.mime_type.empty()) gtk_file_filter_add_mime_type(filter, type.mime_type.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  }
  channel.dialog_shown = true;
  auto* pending = new Pending{&channel, webkit_script_message_reply_ref(reply),
                              JSC_CONTEXT(g_object_ref(context)), std::move(text), saving};
  g_signal_connect(dialog, "response", G_CALLBACK(dialog_answered), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

gboolean page_asked(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& channel = *static_cast<PageFilesChannel*>(data);
  JSCContext* context = jsc_value_get_context(message);
  if (!jsc_value_is_object(message)) {
    answer(reply, context, cancelled_answer());
    return TRUE;
  }
  std::string op = property_text(message, "op");
  if (op == "pending" && channel.hooks->pending_files) {
    answer(reply, context, channel.hooks->pending_files());
  } else if ((op == "save" || op == "open") && !channel.dialog_shown && channel.hooks->save_file &&
             channel.hooks->open_file) {
    bool saving = op == "save";
    show_dialog(channel, reply, context,
                saving ? scheme_save_dialog(property_text(message, "name")) : scheme_open_dialog(),
                saving ? property_text(message, "text") : std::string());
  } else {
    answer(reply, context, cancelled_answer());
  }
  return TRUE;
}

}  // namespace

void PageFilesChannelDeleter::operator()(PageFilesChannel* channel) const {
  if (channel->handler != 0) g_signal_handler_disconnect(channel->content, channel->handler);
  webkit_user_content_manager_unregister_script_message_handler(channel->content,
                                                                std::string(files_channel).c_str());
  g_object_unref(channel->content);
  delete channel;
}

std::unique_ptr<PageFilesChannel, PageFilesChannelDeleter> connect_page_files(
    WebKitWebView* view, GtkWindow* window, const BackendHooks& hooks) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  auto* channel =
      new PageFilesChannel{WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content)), window, &hooks};
  std::string name(files_channel);
  std::string signal = "script-message-with-reply-received::" + name;
  channel->handler = g_signal_connect(content, signal.c_str(), G_CALLBACK(page_asked), channel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(),
                                                                         nullptr);
  return std::unique_ptr<PageFilesChannel, PageFilesChannelDeleter>(channel);
}

void announce_page_files(WebKitWebView* view) {
  std::string script = "window.dispatchEvent(new Event('" + std::string(files_event) + "'));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace pendalo::host::gtk_webkit
