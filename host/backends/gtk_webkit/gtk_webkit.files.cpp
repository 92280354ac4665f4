#include "gtk_webkit.files.hpp"

#include <string>
#include <utility>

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

enum class Asked { save, open, export_file };

// A request waiting for its dialog.
struct Pending {
  PageFilesChannel* channel;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  Asked asked;
  std::string text;    // what a save writes
  std::string format;  // an export's format and rate
  std::string rate;
};

// What the page asked for, done with the chosen path.
std::string act_on(const Pending& pending, const std::string& path) {
  const BackendHooks& hooks = *pending.channel->hooks;
  switch (pending.asked) {
    case Asked::save:
      return hooks.save_file(path, pending.text);
    case Asked::open:
      return hooks.open_file(path);
    case Asked::export_file:
      break;
  }
  return hooks.export_begin(path, pending.format, pending.rate);
}

void finish_pending(Pending* pending, const std::string& json) {
  answer(pending->reply, pending->context, json);
  pending->channel->dialog_shown = false;
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

void dialog_answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  std::string json = cancelled_answer();
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen != nullptr) {
      std::string path = chosen;
      g_free(chosen);
      json = act_on(*pending, path);
    }
  }
  finish_pending(pending, json);
  g_object_unref(dialog);
}

// The dialog the request shows: scheme files or a table, or the export's sound format.
FileDialog dialog_for(const Pending& pending, const std::string& name) {
  switch (pending.asked) {
    case Asked::save:
      return text_save_dialog(name);
    case Asked::open:
      return scheme_open_dialog();
    case Asked::export_file:
      break;
  }
  // The format was chosen in the page; the dialog offers only its type.
  FileDialog sound =
      sound_save_dialog(safe_file_name(name, pending.format == "flac" ? ".flac" : ".wav"));
  sound.types.resize(1);
  return sound;
}

// For the window's tests only: a save or export dialog answered with this path, never shown.
const char* test_save_answer() { return g_getenv("PENDALO_TEST_SAVE_AS"); }

void show_dialog(PageFilesChannel& channel, WebKitScriptMessageReply* reply, JSCContext* context,
                 const std::string& name, Pending request) {
  bool saving = request.asked != Asked::open;
  auto* pending = new Pending(std::move(request));
  pending->channel = &channel;
  pending->reply = webkit_script_message_reply_ref(reply);
  pending->context = JSC_CONTEXT(g_object_ref(context));
  channel.dialog_shown = true;
  if (const char* path = test_save_answer(); saving && path != nullptr && *path != '\0') {
    finish_pending(pending, act_on(*pending, path));
    return;
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, channel.window, saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  FileDialog shown = dialog_for(*pending, name);
  for (const FileType& type : shown.types) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filter_label(type).c_str());
    for (const auto& extension : type.extensions)
      gtk_file_filter_add_pattern(filter, ("*" + extension).c_str());
    if (!type.mime_type.empty()) gtk_file_filter_add_mime_type(filter, type.mime_type.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, shown.suggested_name.c_str());
  }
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
    Pending request{};
    request.asked = op == "save" ? Asked::save : Asked::open;
    if (op == "save") request.text = property_text(message, "text");
    show_dialog(channel, reply, context, property_text(message, "name"), std::move(request));
  } else if (op == "exportBegin" && !channel.dialog_shown && channel.hooks->export_begin) {
    Pending request{};
    request.asked = Asked::export_file;
    request.format = property_text(message, "format");
    request.rate = property_text(message, "rate");
    show_dialog(channel, reply, context, property_text(message, "name"), std::move(request));
  } else if ((op == "exportChunk" || op == "exportDone" || op == "exportCancel") &&
             channel.hooks->export_step) {
    std::string step = op == "exportChunk" ? "chunk" : op == "exportDone" ? "done" : "cancel";
    std::string piece = op == "exportChunk" ? property_text(message, "data") : std::string();
    answer(reply, context, channel.hooks->export_step(step, piece));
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
