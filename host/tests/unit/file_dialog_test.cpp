/*
 * Checks how names are made fit to save and which file types each dialog offers, and in what
 * order. It also checks how a chosen path gets its extension, and how the replace question is
 * built from the page's texts, with English wherever those are missing or unusable.
 */
#include "pendalo/host/file_dialog.hpp"
#include "pendalo/host/file_name.hpp"
#include "pendalo/host/replace_question.hpp"

#include <gtest/gtest.h>

using namespace pendalo::host;

TEST(FileDialog, SuggestsANameEverySystemAccepts) {
  struct Case {
    std::string name;
    std::string extension;
    std::string expected;
  };
  // Separators and forbidden characters become underscores, and leading and trailing spaces and
  // dots are dropped. The extension in any case becomes the given one, and an empty stem falls
  // back to "pendalo". A device name as the whole stem gets an underscore, even before another
  // extension; Console and COM0 stay as they are.
  const Case cases[] = {
      {"Waltz.pendalo", ".pendalo", "Waltz.pendalo"},
      {"Waltz", ".pendalo", "Waltz.pendalo"},
      {"Waltz.PENDALO", ".pendalo", "Waltz.pendalo"},
      {"Gig 3.wav", ".wav", "Gig 3.wav"},
      {"a/b\\c:d*e?f\"g<h>i|j\x01.pendalo", ".pendalo", "a_b_c_d_e_f_g_h_i_j_.pendalo"},
      {"../../etc/passwd", ".pendalo", ".._.._etc_passwd.pendalo"},
      {"  Set list. . ", ".pendalo", "Set list.pendalo"},
      {"Set list ...pendalo", ".pendalo", "Set list.pendalo"},
      {"", ".pendalo", "pendalo.pendalo"},
      {"...", ".pendalo", "pendalo.pendalo"},
      {" .pendalo", ".pendalo", "pendalo.pendalo"},
      {"CON", ".pendalo", "CON_.pendalo"},
      {"nul.pendalo", ".pendalo", "nul_.pendalo"},
      {"Aux.backup", ".wav", "Aux_.backup.wav"},
      {"com7", ".flac", "com7_.flac"},
      {"Lpt1 ", ".wav", "Lpt1_.wav"},
      {"Console", ".pendalo", "Console.pendalo"},
      {"COM0", ".pendalo", "COM0.pendalo"},
      {"Vals \xc3\xb1", ".pendalo", "Vals \xc3\xb1.pendalo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safe_file_name(c.name, c.extension), c.expected) << '"' << c.name << '"';
}

TEST(FileDialog, CutsALongNameBetweenCharacters) {
  // 150 two-byte characters: 300 bytes, cut to 200 without splitting one.
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "\xc3\xb1";
  // The stem keeps at most 200 bytes. With an extra leading byte, byte 200 would split a two-byte
  // character, so that stem stops at 199.
  std::string safe = safe_file_name(long_name, ".pendalo");
  EXPECT_EQ(safe, long_name.substr(0, 200) + ".pendalo");
  std::string odd = "x" + long_name;  // the cut now falls inside a character
  EXPECT_EQ(safe_file_name(odd, ".pendalo"), odd.substr(0, 199) + ".pendalo");
  // A device's name marked after the cut still fits.
  EXPECT_EQ(safe_file_name("CON." + std::string(250, 'x'), ".wav"),
            "CON_." + std::string(195, 'x') + ".wav");
}

TEST(FileDialog, OffersTheRightTypesFirst) {
  // A scheme save offers exactly one type, whose label is its name followed by its pattern in
  // parentheses.
  auto save = scheme_save_dialog("Waltz.pendalo");
  EXPECT_EQ(save.kind, DialogKind::save);
  EXPECT_EQ(save.suggested_name, "Waltz.pendalo");
  ASSERT_EQ(save.types.size(), 1u);
  EXPECT_EQ(filter_label(save.types[0]), "Pendalo (*.pendalo)");
  EXPECT_EQ(save.types[0].mime_type, "application/x-pendalo");

  // A table (the practice journal) is offered as CSV; any other text is a scheme file.
  auto table = text_save_dialog("Journal 2026-12-18.CSV");
  EXPECT_EQ(table.suggested_name, "Journal 2026-12-18.csv");
  ASSERT_EQ(table.types.size(), 1u);
  EXPECT_EQ(pattern_list(table.types[0]), "*.csv");
  EXPECT_EQ(table.types[0].mime_type, "text/csv");
  EXPECT_EQ(text_save_dialog("Waltz").suggested_name, "Waltz.pendalo");
  // Only a final .csv makes a table, so a name with .csv earlier in it is still a scheme.
  EXPECT_EQ(text_save_dialog("a.csv.pendalo").types[0].mime_type, "application/x-pendalo");

  auto open = scheme_open_dialog();
  EXPECT_EQ(open.kind, DialogKind::open);
  EXPECT_TRUE(open.suggested_name.empty());
  ASSERT_EQ(open.types.size(), 1u);
  EXPECT_EQ(pattern_list(open.types[0]), "*.pendalo");

  struct Case {
    std::string name;
    std::string suggested;
    std::string first;
    std::string second;
  };
  // Both sound types are listed, with the type the name already ends in first, in any case. Any
  // other name gets .wav appended, even after another extension such as .mp3.
  const Case sounds[] = {
      {"Waltz.wav", "Waltz.wav", "*.wav", "*.flac"},
      {"Waltz.FLAC", "Waltz.flac", "*.flac", "*.wav"},
      {"Waltz", "Waltz.wav", "*.wav", "*.flac"},
      {"Waltz.mp3", "Waltz.mp3.wav", "*.wav", "*.flac"},
  };
  for (const auto& c : sounds) {
    auto sound = sound_save_dialog(c.name);
    EXPECT_EQ(sound.kind, DialogKind::save);
    EXPECT_EQ(sound.suggested_name, c.suggested) << c.name;
    ASSERT_EQ(sound.types.size(), 2u);
    EXPECT_EQ(pattern_list(sound.types[0]), c.first) << c.name;
    EXPECT_EQ(pattern_list(sound.types[1]), c.second) << c.name;
  }
  // Several extensions are joined into one pattern list, separated by semicolons.
  EXPECT_EQ(pattern_list(FileType{"Two", {".a", ".b"}, {}}), "*.a;*.b");
  EXPECT_EQ(filter_label(sound_save_dialog("x.flac").types[0]), "Sound (FLAC) (*.flac)");
}

TEST(FileName, ASaveIsCompletedWithItsExtensionWhateverItsCase) {
  struct Case {
    const char* chosen;
    const char* extension;
    const char* written;
  };
  // An extension already present in any case is kept as it was written. Otherwise the extension is
  // appended, even after another one, and an empty path becomes the bare extension.
  const Case cases[] = {
      {"/m/groove", ".pendalo", "/m/groove.pendalo"},
      {"/m/groove.PENDALO", ".pendalo", "/m/groove.PENDALO"},
      {"/m/groove.json", ".pendalo", "/m/groove.json.pendalo"},
      {"C:\\m\\click", ".wav", "C:\\m\\click.wav"},
      {"/m/click.Wav", ".wav", "/m/click.Wav"},
      {"/m/click.wav", ".flac", "/m/click.wav.flac"},
      {"", ".wav", ".wav"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(with_extension(c.chosen, c.extension), c.written) << c.chosen;
  EXPECT_TRUE(has_extension("a.FLAC", ".flac"));
  EXPECT_FALSE(has_extension("flac", ".flac"));
  // A trailing space means the name no longer ends in the extension, and a name without the dot
  // does not count.
  EXPECT_FALSE(has_extension("a.flac ", ".flac"));
}

TEST(FileDialog, ATextIsWrittenAsATableOnlyWhenItsNameEndsInCsvElseAsAScheme) {
  // A bare "csv" or an empty name picks the scheme type. The dialog's first type always agrees
  // with the extension picked.
  const std::pair<const char*, const char*> cases[] = {
      {"journal.csv", ".csv"}, {"/m/Journal.CSV", ".csv"},        {"groove", ".pendalo"},
      {"csv", ".pendalo"},     {"/m/groove.pendalo", ".pendalo"}, {"", ".pendalo"},
  };
  for (const auto& [name, extension] : cases) {
    EXPECT_EQ(text_save_extension(name), extension) << name;
    EXPECT_EQ(text_save_dialog(name).types.front().extensions.front(), extension) << name;
  }
}

TEST(ReplaceQuestion, AsksInThePagesWordsAndInEnglishWhereTheyAreMissingOrUnusable) {
  // The page's question holds the mark {name}, which is replaced by the file's name inside the
  // question's own quotes.
  const ReplaceTexts spanish{
      "Ya existe un archivo llamado \u00ab{name}\u00bb. \u00bfQuiere reemplazarlo?",
      "Si lo reemplaza, se sobrescribir\u00e1 su contenido.", "Cancelar", "Reemplazar"};
  const std::string english_question =
      "A file named \u201ctrack.wav\u201d already exists. Do you want to replace it?";
  struct Case {
    const char* what;
    ReplaceTexts given;
    ReplaceTexts expected;
  } cases[] = {
      {"the page's language",
       spanish,
       {"Ya existe un archivo llamado \u00abtrack.wav\u00bb. \u00bfQuiere reemplazarlo?",
        spanish.detail, "Cancelar", "Reemplazar"}},
      {"nothing given",
       {},
       {english_question, "Replacing it will overwrite its contents.", "Cancel", "Replace"}},
      {"a question that cannot name the file",
       {"Ya existe.", spanish.detail, spanish.cancel, spanish.replace},
       {english_question, spanish.detail, "Cancelar", "Reemplazar"}},
      {"overlong texts",
       {"{name}" + std::string(500, 'x'), std::string(500, 'y'), "Cancelar", std::string(500, 'z')},
       {english_question, "Replacing it will overwrite its contents.", "Cancelar", "Replace"}},
  };
  // Each text falls back on its own. A question without the mark, or any text that is too long, is
  // replaced by its English form while the other page texts stay. An empty set gives all English.
  for (const auto& c : cases) {
    ReplaceTexts got = replace_question("track.wav", c.given);
    EXPECT_EQ(got.question, c.expected.question) << c.what;
    EXPECT_EQ(got.detail, c.expected.detail) << c.what;
    EXPECT_EQ(got.cancel, c.expected.cancel) << c.what;
    EXPECT_EQ(got.replace, c.expected.replace) << c.what;
  }
  // A name holding the mark itself is put in once, as it is.
  EXPECT_EQ(replace_question("{name}.wav", spanish).question,
            "Ya existe un archivo llamado \u00ab{name}.wav\u00bb. \u00bfQuiere reemplazarlo?");
}
