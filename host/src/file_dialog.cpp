#include "pendalo/host/file_dialog.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "pendalo/host/file_name.hpp"
#include "pendalo/host/page_files.hpp"
#include "pendalo/host/sound_format.hpp"

namespace pendalo::host {
namespace {

// Room for the folder's own path within the system's limit on a whole path, and within the
// 255 UTF-16 units a name may have (a UTF-8 byte is never fewer units than one).
constexpr std::size_t max_base_bytes = 200;

// When nothing usable is left of a name; the page falls back to the same.
constexpr std::string_view fallback_name = "pendalo";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool refused_in_names(unsigned char c) {
  return c < 0x20 || c == 0x7f ||
         std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// Windows opens the device, not a file, for these names, whatever follows their first dot.
bool device_name(std::string_view base) {
  std::string stem = lower(base.substr(0, base.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static constexpr std::array<std::string_view, 4> plain = {"con", "prn", "aux", "nul"};
  if (std::find(plain.begin(), plain.end(), stem) != plain.end()) return true;
  return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

void trim_end(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
}

FileType wav_type() { return {"Sound (WAV)", {".wav"}, "audio/x-wav"}; }
FileType flac_type() { return {"Sound (FLAC)", {".flac"}, "audio/flac"}; }
FileType scheme_type() {
  return {"Pendalo", {std::string(scheme_file_extension)}, "application/x-pendalo"};
}

}  // namespace

FileDialog scheme_save_dialog(std::string_view name) {
  return {DialogKind::save, safe_file_name(name, scheme_file_extension), {scheme_type()}};
}

FileDialog text_save_dialog(std::string_view name) {
  if (text_save_extension(name) == scheme_file_extension) return scheme_save_dialog(name);
  FileType table{"CSV table", {".csv"}, "text/csv"};
  return {DialogKind::save, safe_file_name(name, ".csv"), {std::move(table)}};
}

std::string_view text_save_extension(std::string_view name) {
  return has_extension(name, ".csv") ? std::string_view(".csv") : scheme_file_extension;
}

FileDialog scheme_open_dialog() { return {DialogKind::open, {}, {scheme_type()}}; }

FileDialog sound_save_dialog(std::string_view name) {
  auto container = container_for(name);
  bool flac = container && container.value() == SoundContainer::flac;
  FileType first = flac ? flac_type() : wav_type();
  FileType second = flac ? wav_type() : flac_type();
  std::string suggested = safe_file_name(name, first.extensions.front());
  return {DialogKind::save, std::move(suggested), {std::move(first), std::move(second)}};
}

std::string filter_label(const FileType& type) {
  return type.label + " (" + pattern_list(type) + ")";
}

std::string pattern_list(const FileType& type) {
  std::string out;
  for (const auto& extension : type.extensions) {
    if (!out.empty()) out += ';';
    out += "*" + extension;
  }
  return out;
}

std::string safe_file_name(std::string_view name, std::string_view extension) {
  std::string base(has_extension(name, extension) ? name.substr(0, name.size() - extension.size())
                                                  : name);
  for (char& c : base) {
    if (refused_in_names(static_cast<unsigned char>(c))) c = '_';
  }
  base.erase(0, std::min(base.find_first_not_of(' '), base.size()));
  base.resize(utf8_cut(base, max_base_bytes).size());
  trim_end(base);
  if (base.empty()) base = fallback_name;
  if (device_name(base)) {
    // The mark may take the name past the limit; what it pushes out comes off the end.
    base.insert(std::min(base.find('.'), base.size()), "_");
    base.resize(utf8_cut(base, max_base_bytes).size());
    trim_end(base);
  }
  return base + lower(extension);
}

}  // namespace pendalo::host
