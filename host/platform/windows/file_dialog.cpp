#include "pendalo/host/windows/file_dialog.hpp"

#include <shobjidl.h>

#include <vector>

#include "pendalo/host/windows/wide_text.hpp"

namespace pendalo::host::windows {
namespace {

// Holds one reference to a COM object and releases it once.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (object_ != nullptr) object_->Release();
  }
  T* operator->() const { return object_; }
  void** out() { return reinterpret_cast<void**>(&object_); }
  T** typed_out() { return &object_; }

 private:
  T* object_ = nullptr;
};

// COM on this thread for as long as the dialog is up. A thread already in COM keeps what it
// chose (the web view's thread is in a single-threaded apartment, which the dialogs need).
class ComScope {
 public:
  ComScope()
      : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

Error failed(const char* what, HRESULT result) {
  return Error{system_error(what, static_cast<unsigned long>(result))};
}

}  // namespace

Result<std::optional<std::string>> show_file_dialog(HWND owner, const FileDialog& dialog) {
  ComScope com;
  if (!com.usable()) return failed("file dialog", com.result());
  bool saving = dialog.kind == DialogKind::save;
  Com<IFileDialog> picker;
  HRESULT result = ::CoCreateInstance(saving ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_IFileDialog, picker.out());
  if (FAILED(result)) return failed("file dialog", result);

  // The filter texts must outlive SetFileTypes' use of them.
  std::vector<std::wstring> labels;
  std::vector<std::wstring> patterns;
  for (const FileType& type : dialog.types) {
    labels.push_back(wide_from_utf8(filter_label(type)));
    patterns.push_back(wide_from_utf8(pattern_list(type)));
  }
  std::vector<COMDLG_FILTERSPEC> filters;
  for (std::size_t i = 0; i < labels.size(); ++i)
    filters.push_back({labels[i].c_str(), patterns[i].c_str()});
  if (!filters.empty()) {
    result = picker->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
    if (SUCCEEDED(result)) result = picker->SetFileTypeIndex(1);  // counted from 1
    if (FAILED(result)) return failed("file types", result);
    // Without a dot; the dialog then follows the type the player picks.
    const auto& extensions = dialog.types.front().extensions;
    if (!extensions.empty())
      picker->SetDefaultExtension(wide_from_utf8(extensions.front().substr(1)).c_str());
  }
  FILEOPENDIALOGOPTIONS options = 0;
  picker->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST;
  options |= saving ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
  picker->SetOptions(options);
  if (saving && !dialog.suggested_name.empty())
    picker->SetFileName(wide_from_utf8(dialog.suggested_name).c_str());

  result = picker->Show(owner);
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::optional<std::string>();
  if (FAILED(result)) return failed("file dialog", result);
  Com<IShellItem> item;
  result = picker->GetResult(item.typed_out());
  if (FAILED(result)) return failed("chosen file", result);
  PWSTR path = nullptr;
  result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(result)) return failed("chosen file", result);
  std::string chosen = utf8_from_wide(path);
  ::CoTaskMemFree(path);
  return std::optional<std::string>(std::move(chosen));
}

}  // namespace pendalo::host::windows
