#pragma once
// The system's Save and Open dialogs as data: the file types they offer, the one shown first,
// and the name a save suggests. Each system draws this with its own calls (the GTK backend, and
// host/platform/windows on Windows) and hands back the path the player chose; the rules live
// here so that every system offers the same and they are tested without a display.
#include <string>
#include <string_view>
#include <vector>

namespace pendalo::host {

struct FileType {
  std::string label;                    // "Pendalo"
  std::vector<std::string> extensions;  // lower case, with the dot: ".pendalo"
  std::string mime_type;                // for systems that match by type too; may be empty
};

enum class DialogKind { save, open };

struct FileDialog {
  DialogKind kind = DialogKind::open;
  std::string suggested_name;   // a save's: a bare file name (safe_file_name), never a path
  std::vector<FileType> types;  // the first is shown first and is a save's default
};

// A scheme or routine file, saved under the page's name for it.
FileDialog scheme_save_dialog(std::string_view name);
// A text the page saves: a table when its name ends in ".csv" (the practice journal), else a
// scheme or routine file.
FileDialog text_save_dialog(std::string_view name);
// The extension such a text is always written with, whatever the player typed: ".csv" for a
// table, ".pendalo" for a scheme or routine.
std::string_view text_save_extension(std::string_view name);
FileDialog scheme_open_dialog();
// A sound file from the export: WAV and FLAC, the one `name` ends in first (WAV when neither).
FileDialog sound_save_dialog(std::string_view name);

// The type as a dialog's filter list shows it: "Sound (WAV) (*.wav)".
std::string filter_label(const FileType& type);
// The type's patterns joined by ';': "*.wav" or "*.a;*.b".
std::string pattern_list(const FileType& type);

// A file name every system the program runs on accepts, from whatever the page sent: none of
// \ / : * ? " < > | or control characters (each becomes '_', so no folder can be named), no
// spaces at either end or dots at the end (Windows drops them), not a name Windows keeps for a
// device (CON, NUL, COM1, … even with an extension), at most 200 bytes cut between characters,
// never empty, and ending in `extension`, which is added unless the name has it in any case.
std::string safe_file_name(std::string_view name, std::string_view extension);

}  // namespace pendalo::host
