#include "gtk_webkit.files.hpp"

#include <string>
#include <utility>

#include "gtk_webkit.webview.hpp"
#include "pendalo/host/file_dialog.hpp"
#include "pendalo/host/file_name.hpp"
#include "pendalo/host/page_files.hpp"
#include "pendalo/host/replace_question.hpp"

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
  std::string written;     // a save's path, with its extension
  std::string extension;   // what a text save is written with (".pendalo", ".csv")
  ReplaceTexts replacing;  // the question before replacing, in the page's language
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

// The extension a save writes: the text's (a scheme's or the journal's table's), or the
// export's format's.
std::string_view extension_of(const Pending& pending) {
  if (pending.asked == Asked::export_file) return pending.format == "flac" ? ".flac" : ".wav";
  return pending.extension.empty() ? scheme_file_extension : std::string_view(pending.extension);
}

void replace_answered(GtkDialog* question, gint response, gpointer data) {
  shielded([&] {
    auto* pending = static_cast<Pending*>(data);
    finish_pending(pending, response == GTK_RESPONSE_ACCEPT ? act_on(*pending, pending->written)
                                                            : cancelled_answer());
  });
  gtk_widget_destroy(GTK_WIDGET(question));
}

// The dialog asked about the name as typed; completed with its extension it names another file,
// which is only replaced once the player says so.
void ask_to_replace(Pending* pending) {
  gchar* name = g_path_get_basename(pending->written.c_str());
  ReplaceTexts texts = replace_question(name, pending->replacing);
  g_free(name);
  // The texts are the page's: never a format of their own.
  GtkWidget* question = gtk_message_dialog_new(
      pending->channel->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", texts.question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s",
                                           texts.detail.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(question), texts.cancel.c_str(), GTK_RESPONSE_CANCEL,
                         texts.replace.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
  g_signal_connect(question, "response", G_CALLBACK(replace_answered), pending);
  gtk_widget_show(question);
}

// Goes on with the path the player chose: a save writes it with its extension.
void chosen(Pending* pending, const std::string& path) {
  if (pending->asked == Asked::open) return finish_pending(pending, act_on(*pending, path));
  pending->written = with_extension(path, extension_of(*pending));
  if (pending->written != path && g_file_test(pending->written.c_str(), G_FILE_TEST_EXISTS))
    return ask_to_replace(pending);
  finish_pending(pending, act_on(*pending, pending->written));
}

void dialog_answered_now(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  gchar* path = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                    : nullptr;
  g_object_unref(dialog);
  if (path == nullptr) return finish_pending(pending, cancelled_answer());
  std::string picked = path;
  g_free(path);
  chosen(pending, picked);
}

void dialog_answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  shielded([&] { dialog_answered_now(dialog, response, data); });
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
  FileDialog sound = sound_save_dialog(safe_file_name(name, extension_of(pending)));
  sound.types.resize(1);
  return sound;
}

// For the window's tests only: a save or export dialog answered with this path, never shown.
// Built into test builds alone (PENDALO_TEST_HOOKS); a released program always shows the dialog.
const char* test_save_answer() {
#ifdef PENDALO_TEST_HOOKS
  return g_getenv("PENDALO_TEST_SAVE_AS");
#else
  return nullptr;
#endif
}

void show_dialog(PageFilesChannel& channel, WebKitScriptMessageReply* reply, JSCContext* context,
                 const std::string& name, Pending request) {
  bool saving = request.asked != Asked::open;
  auto* pending = new Pending(std::move(request));
  pending->channel = &channel;
  pending->reply = webkit_script_message_reply_ref(reply);
  pending->context = JSC_CONTEXT(g_object_ref(context));
  channel.dialog_shown = true;
  if (const char* path = test_save_answer(); saving && path != nullptr && *path != '\0')
    return chosen(pending, path);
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

// The replace question's texts the page sent with a save or an export.
ReplaceTexts replace_texts(JSCValue* message) {
  return {property_text(message, "replaceQuestion"), property_text(message, "replaceDetail"),
          property_text(message, "replaceCancel"), property_text(message, "replaceConfirm")};
}

void page_asked_now(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& channel = *static_cast<PageFilesChannel*>(data);
  JSCContext* context = jsc_value_get_context(message);
  if (!jsc_value_is_object(message)) {
    answer(reply, context, cancelled_answer());
    return;
  }
  std::string op = property_text(message, "op");
  if (op == "pending" && channel.hooks->pending_files) {
    answer(reply, context, channel.hooks->pending_files());
  } else if ((op == "save" || op == "open") && !channel.dialog_shown && channel.hooks->save_file &&
             channel.hooks->open_file) {
    Pending request{};
    request.asked = op == "save" ? Asked::save : Asked::open;
    request.replacing = replace_texts(message);
    std::string name = property_text(message, "name");
    if (op == "save") {
      request.text = property_text(message, "text");
      request.extension = text_save_extension(name);
    }
    show_dialog(channel, reply, context, name, std::move(request));
  } else if (op == "exportBegin" && !channel.dialog_shown && channel.hooks->export_begin) {
    Pending request{};
    request.asked = Asked::export_file;
    request.replacing = replace_texts(message);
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
}

gboolean page_asked(WebKitUserContentManager* content, JSCValue* message,
                    WebKitScriptMessageReply* reply, gpointer data) {
  shielded([&] { page_asked_now(content, message, reply, data); });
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
