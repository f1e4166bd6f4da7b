// Files: LoadFromFile and SaveToFile of the line store with real files in a
// temporary folder: bytes, line breaks, NUL bytes, the events' order, and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <share.h>
#endif

#include "editor/text/editor_strings.h"
#include "platform/sysutils.h"
#include "tests/support/recording_editor.h"

using namespace std::string_literals;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Runs the store's file loading and saving against real files. Each test gets its own folder and a
// new recording editor, whose Lines is the store under test. A test typically puts raw bytes on
// disk with Write, drives the store, then compares its paragraphs, the bytes on disk or the
// editor's recorded calls. Both file helpers use binary mode, since text mode on Windows would
// translate the very line breaks being checked.
struct StoreFiles : ::testing::Test {
  fs::path dir;
  TRecordingEditor ed;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("text_files_") + info->name());
    // Clears what a run that ended before TearDown left behind; a stale file could otherwise
    // change a result.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // The read-only test takes write permission from old.txt, which can block its deletion on
    // Windows. Where old.txt does not exist this only sets the error code.
    fs::permissions(dir / "old.txt", fs::perms::owner_all, ignored);
    fs::remove_all(dir, ignored);
  }
  std::string PathOf(const char* name) const { return (dir / name).string(); }
  void Write(const std::string& path, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // store opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Paragraphs() const {
    std::vector<std::string> result;
    for (int i = 0; i < ed.Lines.Count(); ++i) result.push_back(ed.Lines.Get(i));
    return result;
  }
};

}  // namespace

TEST_F(StoreFiles, LoadCutsTheFilesBytesIntoParagraphsAndKeepsNulBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> paragraphs;
  };
  // Breaks are taken from left to right as CR LF, CR or LF, so "a\n\rb" holds two breaks with an
  // empty paragraph between them. A final break closes the last paragraph without starting
  // another. The s suffix keeps the bytes after a NUL, where a plain literal would end.
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no final line break", "a\r\nb", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},
      {"NUL bytes stay", "a\0b\r\n\0\r\nc\0"s, {"a\0b"s, "\0"s, "c\0"s}},
      {"high bytes", "\xc0\xff\x80\r\n", {"\xc0\xff\x80"}},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf("in.txt");
    Write(path, c.bytes);
    // The same store is loaded for each row, so a load must also replace the previous row's
    // paragraphs.
    ed.Lines.LoadFromFile(path);
    EXPECT_EQ(Paragraphs(), c.paragraphs) << c.name;
  }
}

TEST_F(StoreFiles, LoadThenSaveGivesTheSameBytesForCrLfText) {
  // The bytes can only come back equal because each break is CR LF and the last paragraph has one
  // too.
  const std::string bytes =
      "first\r\n\0in the middle\0\r\n\r\n\t\xe0\xe1\r\n"s + std::string(300, 'w') + "\r\n";
  const std::string in = PathOf("in.txt"), out = PathOf("out.txt");
  Write(in, bytes);
  ed.Lines.LoadFromFile(in);
  ed.Lines.SaveToFile(out);
  EXPECT_EQ(Read(out), bytes);
}

TEST_F(StoreFiles, SaveWritesEveryParagraphWithCrLf) {
  // The line breaks of the file are normalised: lone CR, lone LF and a missing final break.
  const std::string in = PathOf("in.txt"), out = PathOf("out.txt");
  Write(in, "a\rb\nc");
  ed.Lines.LoadFromFile(in);
  ed.Lines.SaveToFile(out);
  // Five bytes become nine: the CR and the LF each grow to CR LF, and c gains the break it lacked.
  EXPECT_EQ(Read(out), "a\r\nb\r\nc\r\n");
  ed.Lines.Clear();
  // The file still holds those nine bytes, so saving an empty store has to truncate it.
  ed.Lines.SaveToFile(out);
  EXPECT_EQ(Read(out), "");
}

TEST_F(StoreFiles, LoadFiresOnAfterLoadBeforeOnChangeAndKeepsTheUndoBuffer) {
  const std::string path = PathOf("in.txt");
  Write(path, "x\r\ny\r\n");
  ed.CaretX = 3;
  ed.CaretY = 1;
  TObject* sender = nullptr;
  ed.Lines.OnAfterLoad = [&](TObject* s) {
    sender = s;
    ed.Calls.push_back("OnAfterLoad");
  };
  ed.Lines.LoadFromFile(path);
  // The whole list is compared, so any further recorded call, or another order, fails the test.
  EXPECT_EQ(ed.TakeCalls(), (Calls{"MoveCaret(0,0)", "OnAfterLoad", "LinesChanged", "OnChange(Lines)"}));
  EXPECT_EQ(sender, &ed);
  EXPECT_EQ(ed.GetUpdateCount(), 0);
  EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(StoreFiles, AMissingFileRaisesAnErrorNamingItAndLeavesTheStoreAsItWas) {
  ed.Lines.SetTextStr("keep\r\nme");
  // Drops the calls made by SetTextStr, so the check at the end sees only those of the failed
  // load.
  ed.TakeCalls();
  bool loaded = false;
  ed.Lines.OnAfterLoad = [&](TObject*) { loaded = true; };
  const std::string path = PathOf("missing.txt");
  try {
    ed.Lines.LoadFromFile(path);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    EXPECT_EQ(e.Message().rfind("Cannot open file \"", 0), 0u) << e.Message();
  }
  EXPECT_FALSE(loaded);
  EXPECT_EQ(ed.Lines.Text(), "keep\r\nme\r\n");
  EXPECT_EQ(ed.TakeCalls(), Calls{});
  EXPECT_EQ(ed.GetUpdateCount(), 0);
}

TEST_F(StoreFiles, AFolderCannotBeLoadedAndTheStoreStaysAsItWas) {
  ed.Lines.SetTextStr("keep");
  // The general Exception is expected because some systems let a folder be opened and fail only at
  // the read.
  EXPECT_THROW(ed.Lines.LoadFromFile(dir.string()), Exception);  // open or read fails
  EXPECT_EQ(ed.Lines.Text(), "keep\r\n");
  EXPECT_EQ(ed.GetUpdateCount(), 0);
}

TEST_F(StoreFiles, SaveFiresOnBeforeSaveFirstWithTheEditorAsSender) {
  const std::string path = PathOf("out.txt");
  Write(path, "old");
  ed.Lines.SetTextStr("new");
  std::string onDiskDuringEvent;
  TObject* sender = nullptr;
  ed.Lines.OnBeforeSave = [&](TObject* s) {
    sender = s;
    onDiskDuringEvent = Read(path);
    // The handler's paragraph must reach the file, so the text to save has to be taken after the
    // event.
    ed.Lines.Add("added by the handler");
  };
  ed.Lines.SaveToFile(path);
  EXPECT_EQ(sender, &ed);
  // Opening the file for rewriting before the event would already have emptied it.
  EXPECT_EQ(onDiskDuringEvent, "old");
  EXPECT_EQ(Read(path), "new\r\nadded by the handler\r\n");
}

TEST_F(StoreFiles, APathThatCannotBeWrittenRaisesAnErrorAndTouchesNothing) {
  ed.Lines.SetTextStr("text");
  const std::string inMissingFolder = (dir / "no such folder" / "out.txt").string();
  try {
    ed.Lines.SaveToFile(inMissingFolder);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(inMissingFolder), std::string::npos) << e.Message();
  }
  EXPECT_THROW(ed.Lines.SaveToFile(dir.string()), Exception);  // a folder
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(StoreFiles, AReadOnlyFileIsLeftUntouched) {
  const std::string path = PathOf("old.txt");
  Write(path, "old contents\r\n");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Mode "r+b" needs write access but does not truncate, so the probe leaves the contents alone
  // even when it succeeds.
  if (std::FILE* probe = std::fopen(path.c_str(), "r+b")) {
    std::fclose(probe);
    GTEST_SKIP() << "read-only files are writable here (running as root)";
  }
  ed.Lines.SetTextStr("new");
  EXPECT_THROW(ed.Lines.SaveToFile(path), EFCreateError);
  EXPECT_EQ(Read(path), "old contents\r\n");
}

#ifdef _WIN32
TEST_F(StoreFiles, AFileThatAnotherHandleDeniesWritingIsLeftUntouched) {
  const std::string path = PathOf("old.txt");
  Write(path, "old contents\r\n");
  // While this handle is open others may read the file, but opening it for writing fails.
  std::FILE* holder = _fsopen(path.c_str(), "rb", _SH_DENYWR);
  ASSERT_NE(holder, nullptr);
  ed.Lines.SetTextStr("new");
  EXPECT_THROW(ed.Lines.SaveToFile(path), EFCreateError);
  // EXPECT_THROW carries on after a failure, so the handle is closed either way and TearDown can
  // delete the file.
  std::fclose(holder);
  EXPECT_EQ(Read(path), "old contents\r\n");
}
#endif

// The editor rebuilds the text through SetTextQuiet (undoing a line break, for one): the
// NUL bytes that a load kept must survive it, wrapped or not.
TEST_F(StoreFiles, TheInternalWholeTextStoreKeepsNulBytesOfALoadedFile) {
  const std::string bytes = "ab\0cd\r\nef\r\n"s;
  const std::string in = PathOf("in.txt");
  Write(in, bytes);
  ed.Lines.LoadFromFile(in);
  // With word wrap on, margin 2 cuts the first paragraph after its third byte, so the NUL ends a
  // piece; at 80 the paragraph stays whole.
  for (int margin : {80, 2}) {
    ed.RightMargin = margin;
    // Text() already ends in CR LF, so the extra break adds an empty third paragraph.
    ed.Lines.SetTextQuiet(ed.Lines.Text() + "\r\n");  // what undoing an added line break stores
    EXPECT_EQ(ed.Lines.Text(), bytes + "\r\n") << margin;
    ed.Lines.SetTextQuiet(bytes);
    EXPECT_EQ(ed.Lines.Text(), bytes) << margin;
    EXPECT_EQ(ed.Lines.Get(0), "ab\0cd"s) << margin;
  }
  // The public assignment still ends the value at the first NUL.
  ed.Lines.SetTextStr(bytes);
  EXPECT_EQ(ed.Lines.Text(), "ab\r\n");
}
