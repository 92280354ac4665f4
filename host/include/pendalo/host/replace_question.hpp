#pragma once
// The question a save asks before it replaces a file the save dialog did not ask about (the name
// the player typed, completed with its extension, names a file that exists). The page hands
// over its texts in the language it speaks; what it did not give, or gave unusably, is English.
#include <string>
#include <string_view>

namespace pendalo::host {

// As the page gives them; `question` names the file where it says "{name}".
struct ReplaceTexts {
  std::string question;
  std::string detail;
  std::string cancel;
  std::string replace;
};

// Where the file's name goes in `ReplaceTexts::question`.
inline constexpr std::string_view replace_name_mark = "{name}";

// The texts to show for `file_name`: the question with the name put in, each text the page's
// when usable (not empty, not overlong, the question with its mark), else English.
ReplaceTexts replace_question(std::string_view file_name, const ReplaceTexts& given);

}  // namespace pendalo::host
