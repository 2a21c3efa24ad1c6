// The resource text format: what each statement yields, and the line and
// reason of a mistake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <fstream>

#include "resources.h"

using namespace os2p::win::res;

namespace {

// Parses text and registers its resources under module 77, as the build does.
bool Load(const std::string& text, std::string* error = nullptr, const std::string& dir = ".") {
  // Register is given a pointer and a size into these strings, so they are kept until the process
  // ends. Holding each through a unique_ptr keeps its characters in place when the vector grows,
  // even for short strings stored inside the object.
  static std::vector<std::unique_ptr<std::string>> keep;
  std::vector<ScriptEntry> entries;
  std::string err;
  // The whole script is parsed before anything is registered, so a script with a mistake registers
  // nothing.
  if (!ParseResourceScript(text, dir, &entries, &err)) {
    if (error) *error = err;
    return false;
  }
  for (auto& e : entries) {
    // For an image the registered data is the path of its file, not the contents; any other entry
    // registers its text.
    keep.push_back(std::make_unique<std::string>(e.imagePath.empty() ? e.text : e.imagePath));
    Register(77, e.type, e.id, keep.back()->data(), keep.back()->size());
  }
  return true;
}

TEST(ResourceScript, MenuKeepsNestingTextsIdsAndAttributes) {
  // In a raw string \x08 stays four characters, so it is the resource parser that has to turn it
  // into one byte.
  ASSERT_TRUE(Load(R"(
    MENU 1
      SUBMENU "~File" 100
        ITEM "~New...\x08Ctrl+N" 101
        SEPARATOR
        ITEM "E~xit" 104 DISABLED
      END
      ITEM "~Help" 400 CHECKED
    END)"));
  auto menu = LoadMenuTemplate(77, 1);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->size(), 2u);
  const MenuItem& file = (*menu)[0];
  EXPECT_EQ(file.text, "~File");
  EXPECT_EQ(file.id, 100);
  EXPECT_TRUE(file.style & MIS_SUBMENU);
  // A separator counts as an item, so two commands and one separator make three.
  ASSERT_EQ(file.submenu.size(), 3u);
  // The literal is split because a hex escape takes every hex digit that follows, and the C of
  // "Ctrl" is one.
  EXPECT_EQ(file.submenu[0].text, "~New...\x08" "Ctrl+N");
  EXPECT_EQ(file.submenu[0].id, 101);
  EXPECT_EQ(file.submenu[1].style, MIS_SEPARATOR);
  EXPECT_EQ(file.submenu[2].attribute, MIA_DISABLED);
  EXPECT_EQ((*menu)[1].attribute, MIA_CHECKED);
}

TEST(ResourceScript, AcceleratorsTellCharactersFromVirtualKeys) {
  ASSERT_TRUE(Load(R"(
    ACCELTABLE 2
      "N" 101 CONTROL
      "x" 104 ALT
      VK_F1 401
      VK_F1 7 HELP SHIFT
    END)"));
  auto a = LoadAccelTemplate(77, 2);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 4u);
  // A quoted key yields AF_CHAR and a VK_ name AF_VIRTUALKEY; the words after the command number
  // add their flags to that.
  EXPECT_EQ((*a)[0].fs, AF_CHAR | AF_CONTROL);
  EXPECT_EQ((*a)[0].key, 'N');
  EXPECT_EQ((*a)[0].cmd, 101);
  EXPECT_EQ((*a)[1].fs, AF_CHAR | AF_ALT);
  EXPECT_EQ((*a)[2].fs, AF_VIRTUALKEY);
  EXPECT_EQ((*a)[2].key, VK_F1);
  EXPECT_EQ((*a)[3].fs, AF_VIRTUALKEY | AF_HELP | AF_SHIFT);
}

TEST(ResourceScript, DialogControlsGetClassStyleGeometryAndPresentationParameters) {
  ASSERT_TRUE(Load(R"(
    DEFINE IDD_TEST 100
    DIALOG IDD_TEST "New \"item\"" 69 72 183 61
      FONT "10.Helv"
      GROUPBOX "" -1 4 28 175 34
      ENTRYFIELD "" 9 11 34 163 8 ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP
      DEFPUSHBUTTON "OK" 1 14 7 41 14 WS_GROUP
      CTEXT "Big" -1 1 2 3 4 FONT "18.Tms Rmn Bold" FGCOLOR 120 0 0
      CONTROL WC_LISTBOX "" 3 0 0 10 10 LS_MULTIPLESEL HIDDEN
      CONTROL "MyClass" "x" 4 0 0 1 1
    END)"));
  auto d = LoadDialogTemplate(77, 100);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "New \"item\"");
  EXPECT_EQ(d->x, 69);
  EXPECT_EQ(d->cy, 61);
  // The script names no frame flags, so these are the ones a dialog gets by default.
  EXPECT_EQ(d->frameFlags, ULONG(FCF_TITLEBAR | FCF_SYSMENU));
  ASSERT_EQ(d->presParams.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(d->presParams[0].value.data()), "10.Helv");
  ASSERT_EQ(d->items.size(), 6u);
  // A built-in class is stored as # and a number, while a quoted class name such as "MyClass" is
  // kept as written.
  EXPECT_EQ(d->items[0].className, "#5");
  // WS_VISIBLE is added although the script does not mention it.
  EXPECT_EQ(d->items[0].style, ULONG(SS_GROUPBOX | WS_VISIBLE));
  // The script's -1 is held in 16 bits and so reads back as 0xffff.
  EXPECT_EQ(d->items[0].id, 0xffff);
  EXPECT_EQ(d->items[1].className, "#6");
  EXPECT_EQ(d->items[1].style, ULONG(ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE));
  EXPECT_EQ(d->items[1].x, 11);
  EXPECT_EQ(d->items[1].cx, 163);
  EXPECT_EQ(d->items[2].style, ULONG(BS_DEFAULT | WS_GROUP | WS_VISIBLE));
  ASSERT_EQ(d->items[3].presParams.size(), 2u);
  EXPECT_EQ(d->items[3].presParams[1].id, ULONG(PP_FOREGROUNDCOLOR));
  ULONG rgb;
  // Parameter values are raw bytes, so the colour is copied out. Red 120 is 0x78 and sits above
  // the green and blue bytes, which gives 0x780000.
  std::memcpy(&rgb, d->items[3].presParams[1].value.data(), 4);
  EXPECT_EQ(rgb, 0x780000u);
  EXPECT_EQ(d->items[4].className, "#7");
  EXPECT_EQ(d->items[4].style, ULONG(LS_MULTIPLESEL)) << "HIDDEN leaves WS_VISIBLE out";
  EXPECT_EQ(d->items[5].className, "MyClass");
}

TEST(ResourceScript, HelpTablesStringsAndHeaderSymbols) {
  char path[] = "/tmp/rcparse_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // mkstemp is used only to obtain a unique file; the stream below opens it again by name.
  close(fd);
  // The temporary stream closes at the end of this statement, so the text is on file before Load
  // reads it. A number in parentheses must be accepted, and a define that is no number must not
  // fail the script.
  std::ofstream(path) << "#define IDM_OPEN 102\n#define IDH_MAIN (1)\n#define NOTNUM foo\n";
  std::string text = std::string("INCLUDE \"") + path + "\"\n"
                     "HELPTABLE 5\n HELPITEM IDH_MAIN 1 1\n HELPITEM 10 10 10\nEND\n"
                     "HELPSUBTABLE 10\n HELPSUBITEM 3 IDM_OPEN\nEND\n"
                     "STRINGTABLE\n 7 \"Ready\\n\"\nEND\n";
  ASSERT_TRUE(Load(text, nullptr, "/"));
  std::remove(path);
  auto h = LoadHelpTable(77, 5);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->size(), 2u);
  EXPECT_EQ((*h)[0].idAppWindow, 1);
  EXPECT_EQ((*h)[1].idExtPanel, 10);
  auto sub = LoadHelpSubtable(77, 10);
  ASSERT_TRUE(sub);
  ASSERT_EQ(sub->size(), 1u);
  EXPECT_EQ((*sub)[0].idPanel, 102);
  // The script holds a backslash and an n, which the parser turns into one newline.
  EXPECT_EQ(LoadStringResource(77, 7).value_or(""), "Ready\n");
}

TEST(ResourceScript, MistakesNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"MENU 1\n ITEM \"a\" 1\n", "line 2: END missing"},
      {"MENU 1\n ITEM \"open\n END", "line 2: a text is not closed"},
      {"DIALOG 1 \"t\" 0 0 10 10\n\n BUTTON \"x\" 1 0 0 1 1\nEND", "line 3: expected a control"},
      {"ACCELTABLE 1\n \"ab\" 1\nEND", "line 2: a character key is one character"},
      {"ACCELTABLE 1\n VK_NOPE 1\nEND", "line 2: expected a key"},
      {"DIALOG 1 \"t\" 0 0 10 10\n ENTRYFIELD \"\" 3 0 0 1 1 ES_BOGUS\nEND", ""},
      {"DIALOG 1 \"t\" 0 0 10 10\n LTEXT \"x\" 3 0 0 1 1\n TEXTLIMIT 9\nEND",
       "TEXTLIMIT takes 1 to 32767 characters, for an entry field"},
      {"DIALOG 1 \"t\" 0 0 10 10\n ENTRYFIELD \"\" 3 0 0 1 1 TEXTLIMIT 0\nEND",
       "TEXTLIMIT takes"},
      {"WINDOW 3", "line 1: expected MENU"},
      {"INCLUDE \"/nonexistent/x.h\"", "cannot read"},
  };
  for (const Case& c : cases) {
    std::string error;
    bool ok = Load(c.text, &error);
    if (!*c.message) {
      // An unknown name after the geometry ends the control and is then no control.
      EXPECT_FALSE(ok) << c.text;
      EXPECT_NE(error.find("line 2"), std::string::npos) << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(ResourceScript, ImagesAreFilesRelativeToTheScript) {
  std::vector<ScriptEntry> entries;
  std::string error;
  // Calls the parser directly, as only the entries matter here. A relative path gets the script's
  // directory in front, an absolute one stays as it is, and ICON yields the pointer type.
  ASSERT_TRUE(ParseResourceScript("BITMAP 998 \"bm/help.xpm\"\nICON 1 \"/abs/k.xpm\"", "/res", &entries, &error));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, ULONG(RT_BITMAP));
  EXPECT_EQ(entries[0].imagePath, "/res/bm/help.xpm");
  EXPECT_EQ(entries[1].type, ULONG(RT_POINTER));
  EXPECT_EQ(entries[1].imagePath, "/abs/k.xpm");
}

TEST(ResourceScript, MissingResourcesAreNotFound) {
  EXPECT_FALSE(LoadDialogTemplate(77, 4242));
  // These tests register menu 1 under module 77, so asking module 78 shows that the module number
  // is part of the lookup.
  EXPECT_FALSE(LoadMenuTemplate(78, 1));
}

}  // namespace
