/*
 * Fills in the texts of the dialog asking whether to replace an existing file, taking each given
 * text when it is non-empty and at most 400 bytes and the English one otherwise, with the file
 * name put into the question.
 */
#include "pendalo/host/replace_question.hpp"

namespace pendalo::host {
namespace {

// A line of a dialog, not a page of text.
constexpr std::size_t longest_text = 400;

const ReplaceTexts english{
    "A file named \u201c{name}\u201d already exists. Do you want to replace it?",
    "Replacing it will overwrite its contents.", "Cancel", "Replace"};

// Returns a reference to one of its arguments; the caller copies it into the result straight away.
const std::string& usable(const std::string& given, const std::string& otherwise) {
  return given.empty() || given.size() > longest_text ? otherwise : given;
}

}  // namespace

ReplaceTexts replace_question(std::string_view file_name, const ReplaceTexts& given) {
  // A given question without replace_name_mark is never used, even when its length is fine.
  std::string question = given.question.find(replace_name_mark) == std::string::npos
                             ? english.question
                             : usable(given.question, english.question);
  // Only the first mark is replaced by the file name.
  question.replace(question.find(replace_name_mark), replace_name_mark.size(), file_name);
  return {std::move(question), usable(given.detail, english.detail),
          usable(given.cancel, english.cancel), usable(given.replace, english.replace)};
}

}  // namespace pendalo::host
