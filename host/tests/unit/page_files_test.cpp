/*
 * Checks the helpers behind the page's file handling. scheme_file_paths is tested against many
 * launch-argument shapes. The JSON answer builders are compared with fixed text. temporary_sibling
 * is checked against the file-name limit. read_whole is driven by a simulated system read that
 * hands data over in pieces or fails part way.
 */
#include <gtest/gtest.h>

#include "pendalo/host/deep_link.hpp"
#include "pendalo/host/page_files.hpp"

using namespace pendalo::host;

TEST(PageFiles, TakesSchemeFilesFromTheArgumentsAsAbsolutePaths) {
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::vector<std::string> paths;
  };
  // The first argument is the program and is never taken. A relative path is resolved only against
  // an absolute cwd, whichever separator that cwd uses. A file URI must have an empty or localhost
  // host, complete percent escapes and no decoded control character.
  const Case cases[] = {
      {{"pendalo", "/home/p/Waltz.pendalo"}, "/tmp", {"/home/p/Waltz.pendalo"}},
      {{"pendalo", "set/Gig.PENDALO"}, "/home/p", {"/home/p/set/Gig.PENDALO"}},
      {{"pendalo", "Gig.pendalo"}, "/home/p/", {"/home/p/Gig.pendalo"}},
      {{"pendalo", "Gig.pendalo"}, "", {}},
      {{"pendalo", "Gig.pendalo"}, "relative/dir", {}},
      {{"pendalo", "file:///home/p/My%20Set.pendalo"}, "", {"/home/p/My Set.pendalo"}},
      {{"pendalo", "file://localhost/x/a.pendalo"}, "", {"/x/a.pendalo"}},
      {{"pendalo", "file://elsewhere/x/a.pendalo"}, "", {}},
      {{"pendalo", "file:///x/a%2.pendalo"}, "", {}},
      {{"pendalo", "file:///x/a%0a.pendalo"}, "", {}},
      {{"pendalo", "file:///C:/Users/p/a.pendalo"}, "", {"C:/Users/p/a.pendalo"}},
      {{"pendalo", "C:\\Users\\p\\a.pendalo"}, "", {"C:\\Users\\p\\a.pendalo"}},
      {{"pendalo", "a.pendalo"}, "C:\\Users\\p", {"C:\\Users\\p\\a.pendalo"}},
      // A backslash is an ordinary character in a POSIX folder's name.
      {{"pendalo", "a.pendalo"}, "/home/p/odd\\name", {"/home/p/odd\\name/a.pendalo"}},
      {{"pendalo", "a.pendalo"}, "\\\\server\\share", {"\\\\server\\share\\a.pendalo"}},
      {{"pendalo", "/x/.pendalo", "/x/a.pendalo.txt", "/x/a.json", "--help"}, "/", {}},
      {{"pendalo", "pendalo://open?f=a.pendalo"}, "/", {}},
      {{"pendalo", "/x/a\nb.pendalo"}, "/", {}},
      {{"pendalo", "Gig.pendalo"}, "/home/p\nq", {}},
      {{"pendalo", "Gig.pendalo"}, std::string("/home\0p", 7), {}},
      {{"pendalo", "/" + std::string(5000, 'a') + ".pendalo"}, "/", {}},
      {{"/x/a.pendalo"}, "/", {}},
      {{}, "/", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scheme_file_paths(c.args, c.cwd), c.paths)
        << (c.args.size() > 1 ? c.args[1].substr(0, 60) : "") << " in " << c.cwd;
  }
  // Forty matching arguments after the program name are capped at max_file_arguments paths.
  std::vector<std::string> many(40, "/x/a.pendalo");
  many.insert(many.begin(), "pendalo");
  EXPECT_EQ(scheme_file_paths(many, "/").size(), max_file_arguments);
}

TEST(PageFiles, AnswersAreJsonWhateverTheFileHolds) {
  EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  EXPECT_EQ(json_string("caf\xc3\xa9 \xe2\x99\xaa"), "\"caf\xc3\xa9 \xe2\x99\xaa\"");
  // Broken sequences, an overlong slash, a surrogate and a lone continuation byte.
  EXPECT_EQ(json_string("a\xc3"), "\"a\\ufffd\"");
  // Each byte that cannot start or continue a valid sequence becomes its own U+FFFD. So the
  // overlong pair gives two and the surrogate gives three.
  EXPECT_EQ(json_string("\xc0\xaf"), "\"\\ufffd\\ufffd\"");
  EXPECT_EQ(json_string("\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");
  EXPECT_EQ(json_string("\x80z"), "\"\\ufffdz\"");

  EXPECT_EQ(saved_answer("/home/p/Waltz.pendalo"), R"({"ok":true,"name":"Waltz.pendalo"})");
  EXPECT_EQ(save_failed_answer({FileFailure::disk_full, "No space left on device"}),
            R"({"ok":false,"error":"full","detail":"No space left on device"})");
  EXPECT_EQ(cancelled_answer(), R"({"ok":false,"cancelled":true})");
  // FileRead's fields are path, ok flag, text and failure, in that order. In pending_answer each
  // entry drops the ok key and carries either text or error with detail.
  FileRead good{"/x/a.pendalo", true, "{\"pendalo\":1}", {}};
  FileRead big{"/x/b.pendalo", false, "", {FileFailure::too_large, "big"}};
  EXPECT_EQ(opened_answer(good), R"({"ok":true,"name":"/x/a.pendalo","text":"{\"pendalo\":1}"})");
  EXPECT_EQ(pending_answer({good, big}),
            R"({"files":[{"name":"/x/a.pendalo","text":"{\"pendalo\":1}"},)"
            R"({"name":"/x/b.pendalo","error":"tooLarge","detail":"big"}]})");
  EXPECT_EQ(pending_answer({}), R"({"files":[]})");
}

TEST(PageFiles, WritesGoThroughAHiddenSiblingOfTheFile) {
  // The name gains a leading dot and a ".<tag>.tmp" suffix and stays in the same folder, whether
  // the separator is a slash, a backslash or absent.
  EXPECT_EQ(temporary_sibling("/home/p/Waltz.pendalo", "123"), "/home/p/.Waltz.pendalo.123.tmp");
  EXPECT_EQ(temporary_sibling("C:\\p\\W.pendalo", "9"), "C:\\p\\.W.pendalo.9.tmp");
  EXPECT_EQ(temporary_sibling("W.pendalo", "9"), ".W.pendalo.9.tmp");
  // A name near the systems' limit still gets a temporary name within it, cut between
  // characters: 83 three-byte characters and an "x" make 250 bytes.
  std::string notes;
  for (int i = 0; i < 83; ++i) notes += "\xe2\x99\xa9";
  for (const std::string& name :
       {notes + "x", notes.substr(0, 231) + "xy", std::string(255, 'y')}) {
    std::string temporary = temporary_sibling("/m/" + name, "0123456789abcdef").substr(3);
    EXPECT_LE(temporary.size(), max_file_name_bytes) << name.size();
    EXPECT_EQ(json_string(temporary).find("\\ufffd"), std::string::npos) << "cut in a character";
    EXPECT_EQ(temporary.substr(temporary.size() - 21), ".0123456789abcdef.tmp");
  }
}

TEST(PageFiles, ReadsAWholeFileInPiecesAndNoticesOneThatGrewPastTheLimit) {
  // A file as the system hands it over: `content` in pieces of at most `piece` bytes, and an
  // error instead of the rest once `fail_at` bytes have come.
  struct Case {
    std::string content;
    std::size_t piece;
    std::size_t fail_at;
    bool ok;
    FileFailure failure;
  };
  // With a limit of 8, eight bytes read whole even one byte at a time, while nine or more fail as
  // too_large.
  constexpr std::size_t limit = 8;
  constexpr std::size_t never = 100;
  const Case cases[] = {
      {"", 3, never, true, {}},
      {"abcdefg", 3, never, true, {}},
      {"abcdefgh", 1, never, true, {}},
      {"abcdefghi", 4, never, false, FileFailure::too_large},
      {std::string(50, 'x'), 50, never, false, FileFailure::too_large},
      {"abcdefg", 2, 4, false, FileFailure::unreadable},
  };
  for (const auto& c : cases) {
    std::size_t at = 0;
    // The callback fills at most room bytes from where it left off. It returns 0 once the content
    // is used up, and an error once fail_at bytes have come.
    auto read = read_whole("/x/a.pendalo", limit, [&](char* into, std::size_t room) {
      if (at >= c.fail_at) return Result<std::size_t>(Error{"Input/output error"});
      std::size_t n = std::min({room, c.piece, c.content.size() - at});
      c.content.copy(into, n, at);
      at += n;
      return Result<std::size_t>(n);
    });
    EXPECT_EQ(read.path, "/x/a.pendalo");
    EXPECT_EQ(read.ok, c.ok) << c.content;
    if (c.ok) {
      EXPECT_EQ(read.text, c.content);
    } else {
      // Only a failure's kind is compared; the text is checked only when reading succeeded.
      EXPECT_EQ(read.error.failure, c.failure) << c.content;
    }
  }
}
