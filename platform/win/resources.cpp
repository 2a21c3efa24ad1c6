// The resource registry and the parsers of each kind of statement.
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "rcparse.h"
#include "resources.h"

namespace os2p::win::res {
namespace {

using Key = std::tuple<HMODULE, ULONG, ULONG>;

// Keeps a process-wide table from module, type and number to resource bytes, and parses the
// statements that those bytes hold. ParseResourceScript reads a whole script: it runs each
// statement's parser as a check, drops the parsed result and keeps canonical text in a
// ScriptEntry. The Load functions find such text in the registry and run the same parsers again,
// this time keeping the structures, while images are handed back as raw bytes. Strings have no
// shared parser, so their writer and reader must be changed together. The mutex guards the map,
// not the bytes a Blob points to.
struct Registry {
  std::mutex mutex;
  std::map<Key, Blob> entries;
};

// Created on first use, so registering works from another file's static initialiser, and never
// deleted, so unregistering still works while the process shuts down.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

// Stored text already has its file symbols replaced by numbers, so loading needs none.
const std::map<std::string, LONG> kNoSymbols;

// Adds the closing zero that a C string needs; the zero counts in the size of the value.
std::vector<BYTE> TextValue(const std::string& s) {
  std::vector<BYTE> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

// Packs the parts as 0x00RRGGBB, so 255 128 0 becomes 0x00ff8000, and copies the number in the
// machine's own byte order. Each part is cut to its low eight bits.
std::vector<BYTE> ColorValue(LONG r, LONG g, LONG b) {
  ULONG rgb = (ULONG(r & 0xff) << 16) | (ULONG(g & 0xff) << 8) | ULONG(b & 0xff);
  std::vector<BYTE> v(4);
  std::memcpy(v.data(), &rgb, 4);
  return v;
}

// Reads items up to and including the END of this level. A submenu calls the function again and
// that call takes the submenu's own END, so the outer loop carries on right behind it.
bool ParseMenuItems(Cursor& c, std::vector<MenuItem>* items) {
  for (;;) {
    if (c.AtEnd()) return c.Fail("END missing at the end of the menu");
    if (c.Keyword("END")) return true;
    MenuItem item;
    if (c.Keyword("SEPARATOR")) {
      item.style = MIS_SEPARATOR;
      items->push_back(item);
      continue;
    }
    bool sub = c.Keyword("SUBMENU");
    if (!sub && !c.Keyword("ITEM")) return c.Fail("expected ITEM, SUBMENU, SEPARATOR or END");
    LONG id;
    if (!c.String(&item.text, "the item text") || !c.Number(&id, "the item identifier")) return false;
    item.id = USHORT(id);
    // The options may come in any order. The first word that is not one ends the loop and is left
    // for the next item, the submenu's content or END.
    for (;;) {
      if (c.Keyword("DISABLED")) item.attribute |= MIA_DISABLED;
      else if (c.Keyword("CHECKED")) item.attribute |= MIA_CHECKED;
      else if (c.Keyword("HELP")) item.style |= MIS_HELP;
      else break;
    }
    if (sub) {
      item.style |= MIS_SUBMENU;
      // A submenu's options stand before its items, since this call reads up to its END.
      if (!ParseMenuItems(c, &item.submenu)) return false;
    }
    items->push_back(std::move(item));
  }
}

// If the number is what failed, Number has already recorded a message and Fail keeps that one. The
// other statement parsers below rely on the same rule.
bool ParseMenu(Cursor& c, ULONG* id, std::vector<MenuItem>* items) {
  LONG v;
  if (!c.Keyword("MENU") || !c.Number(&v, "the menu's number")) return c.Fail("expected MENU number");
  *id = ULONG(v);
  return ParseMenuItems(c, items);
}

// Each entry is a key, a command and then options. A quoted key is a character, and an unquoted
// one is a number or a VK_ name.
bool ParseAccel(Cursor& c, ULONG* id, std::vector<ACCEL>* entries) {
  LONG v;
  if (!c.Keyword("ACCELTABLE") || !c.Number(&v, "the table's number")) return c.Fail("expected ACCELTABLE number");
  *id = ULONG(v);
  for (;;) {
    if (c.AtEnd()) return c.Fail("END missing at the end of the accelerator table");
    if (c.Keyword("END")) return true;
    ACCEL a{};
    if (c.Peek().kind == Token::String) {
      std::string key;
      c.String(&key, "the key");
      // The size is counted in bytes, so a character that takes several bytes in the script's
      // encoding is refused, as is an empty text.
      if (key.size() != 1) return c.Fail("a character key is one character");
      a.fs = AF_CHAR;
      // Without the unsigned cast a byte such as 0xe9 could be sign-extended to 0xffe9 in the
      // wider key field.
      a.key = static_cast<unsigned char>(key[0]);
    } else {
      LONG vk;
      if (!c.Number(&vk, "a key: \"c\" or a VK_ name")) return false;
      a.fs = AF_VIRTUALKEY;
      a.key = USHORT(vk);
    }
    LONG cmd;
    if (!c.Number(&cmd, "the command")) return false;
    a.cmd = USHORT(cmd);
    // The options are added to the AF_CHAR or AF_VIRTUALKEY bit set above, so this loop must not
    // assign to fs.
    for (;;) {
      if (c.Keyword("CONTROL")) a.fs |= AF_CONTROL;
      else if (c.Keyword("ALT")) a.fs |= AF_ALT;
      else if (c.Keyword("SHIFT")) a.fs |= AF_SHIFT;
      else if (c.Keyword("HELP")) a.fs |= AF_HELP;
      else if (c.Keyword("SYSCOMMAND")) a.fs |= AF_SYSCOMMAND;
      else if (c.Keyword("LONEKEY")) a.fs |= AF_LONEKEY;
      else break;
    }
    entries->push_back(a);
  }
}

// Ties a control keyword to its window class and starting style. The class has the form "#number",
// the same form that CONTROL builds from a WC_ constant.
struct Kind {
  const char* word;
  const char* cls;
  ULONG style;
};

// Styles written in the script are added to these with OR, so a script can extend a preset but not
// take bits away from it.
const Kind kKinds[] = {
    {"LTEXT", "#5", SS_TEXT | DT_LEFT | DT_TOP | DT_MNEMONIC},
    {"CTEXT", "#5", SS_TEXT | DT_CENTER | DT_TOP | DT_MNEMONIC},
    {"RTEXT", "#5", SS_TEXT | DT_RIGHT | DT_TOP | DT_MNEMONIC},
    {"GROUPBOX", "#5", SS_GROUPBOX},
    {"ICON", "#5", SS_ICON},
    {"BITMAP", "#5", SS_BITMAP},
    {"ENTRYFIELD", "#6", ES_LEFT},
    {"PUSHBUTTON", "#3", BS_PUSHBUTTON},
    {"DEFPUSHBUTTON", "#3", BS_PUSHBUTTON | BS_DEFAULT},
    {"HELPBUTTON", "#3", BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS},
    {"AUTORADIOBUTTON", "#3", BS_AUTORADIOBUTTON},
    {"AUTOCHECKBOX", "#3", BS_AUTOCHECKBOX},
    {"LISTBOX", "#7", 0},
    {"MLE", "#10", 0},
};

// Reads one presentation parameter if there is one. A false result means a syntax error; a true
// result with *matched false means the word is something else and the cursor has not moved, so the
// caller can try its own options.
bool ParsePresOption(Cursor& c, std::vector<PresParam>* params, bool* matched) {
  *matched = true;
  if (c.Keyword("FONT")) {
    std::string font;
    if (!c.String(&font, "the font (\"10.Helv\")")) return false;
    params->push_back({PP_FONTNAMESIZE, TextValue(font)});
    return true;
  }
  bool fg = c.Keyword("FGCOLOR");
  if (fg || c.Keyword("BGCOLOR")) {
    LONG r, g, b;
    if (!c.Number(&r, "red") || !c.Number(&g, "green") || !c.Number(&b, "blue")) return false;
    params->push_back({ULONG(fg ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR), ColorValue(r, g, b)});
    return true;
  }
  if (c.Keyword("PRESPARAM")) {
    LONG id;
    if (!c.Number(&id, "the presentation parameter")) return false;
    // The form of the value decides how it is stored: a quoted one as text with a closing zero, a
    // number as four bytes.
    if (c.Peek().kind == Token::String) {
      std::string text;
      c.String(&text, "the value");
      params->push_back({ULONG(id), TextValue(text)});
    } else {
      LONG value;
      if (!c.Number(&value, "the value")) return false;
      std::vector<BYTE> v(4);
      std::memcpy(v.data(), &value, 4);
      params->push_back({ULONG(id), v});
    }
    return true;
  }
  *matched = false;
  return true;
}

// Reads the dialog's head, then its frame options, then controls up to END. d may be partly filled
// when the result is false.
bool ParseDialog(Cursor& c, DialogTemplate* d) {
  LONG id, x, y, cx, cy;
  if (!c.Keyword("DIALOG")) return c.Fail("expected DIALOG");
  if (!c.Number(&id, "the dialog's number") || !c.String(&d->title, "the title") ||
      !c.Number(&x, "x") || !c.Number(&y, "y") || !c.Number(&cx, "cx") || !c.Number(&cy, "cy"))
    return false;
  d->id = ULONG(id);
  d->x = x;
  d->y = y;
  d->cx = cx;
  d->cy = cy;
  // Defaults for a dialog that gives no STYLE or FRAME. Either option replaces its default
  // completely, unlike the styles of a control, which are added.
  d->style = FS_DLGBORDER | WS_VISIBLE | WS_SAVEBITS;
  d->frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
  for (;;) {
    bool matched;
    if (!ParsePresOption(c, &d->presParams, &matched)) return false;
    if (matched) continue;
    LONG v;
    if (c.Keyword("STYLE")) {
      if (!c.Expression(&v, "the frame style")) return false;
      d->style = ULONG(v);
    } else if (c.Keyword("FRAME")) {
      if (!c.Expression(&v, "the frame creation flags")) return false;
      d->frameFlags = ULONG(v);
    } else {
      break;
    }
  }
  for (;;) {
    if (c.AtEnd()) return c.Fail("END missing at the end of the dialog");
    if (c.Keyword("END")) return true;
    DialogItem item;
    const Kind* kind = nullptr;
    if (c.Keyword("CONTROL")) {
      if (c.Peek().kind == Token::String) {
        c.String(&item.className, "the class");
      } else {
        LONG atom;
        if (!c.Number(&atom, "the class (WC_* or a name in quotes)")) return false;
        // The low 16 bits hold the class number: WC_BUTTON is 0xffff0003 and gives "#3", just as
        // PUSHBUTTON does through the table.
        item.className = "#" + std::to_string(atom & 0xffff);
      }
    } else {
      for (const Kind& k : kKinds)
        if (c.Keyword(k.word)) kind = &k;
      if (!kind) return c.Fail("expected a control (LTEXT, ENTRYFIELD, PUSHBUTTON, ...) or END, found '" +
                               (c.AtEnd() ? std::string() : c.Peek().text) + "'");
      item.className = kind->cls;
      item.style = kind->style;
    }
    LONG iid;
    if (!c.String(&item.text, "the control text") || !c.Number(&iid, "the control identifier") ||
        !c.Number(&item.x, "x") || !c.Number(&item.y, "y") || !c.Number(&item.cx, "cx") ||
        !c.Number(&item.cy, "cy"))
      return false;
    item.id = USHORT(iid);
    bool hidden = false;
    // Options may be mixed in any order and styles may be written in several groups. The loop ends
    // at the first word that is neither an option nor a value, such as the next control's keyword
    // or END.
    for (;;) {
      bool matched;
      if (!ParsePresOption(c, &item.presParams, &matched)) return false;
      if (matched) continue;
      if (c.Keyword("HIDDEN")) {
        hidden = true;
      } else if (c.Keyword("TEXTLIMIT")) {
        LONG limit;
        if (!c.Number(&limit, "the text limit")) return false;
        // ENTRYFIELD and CONTROL WC_ENTRYFIELD both lead to "#6", so either spelling may take a
        // limit. The range is checked before the cast to USHORT, which would otherwise cut off
        // high bits.
        if (item.className != "#6" || limit < 1 || limit > 0x7fff)
          return c.Fail("TEXTLIMIT takes 1 to 32767 characters, for an entry field");
        // The control data is a byte copy of the structure, which starts with its own size. A
        // second TEXTLIMIT overwrites the first.
        ENTRYFDATA data{sizeof(ENTRYFDATA), USHORT(limit), 0, 0};
        item.ctlData.resize(sizeof data);
        // Tested after the keywords above, so those words keep their meaning even if a symbol has
        // the same name.
        std::memcpy(item.ctlData.data(), &data, sizeof data);
      } else if (c.IsValueWord()) {
        LONG v;
        if (!c.Expression(&v, "a style")) return false;
        item.style |= ULONG(v);
      } else {
        break;
      }
    }
    // Set after all options are read, so HIDDEN can stand anywhere among them. HIDDEN only
    // withholds this bit; WS_VISIBLE written out as a style still takes effect.
    if (!hidden) item.style |= WS_VISIBLE;
    d->items.push_back(std::move(item));
  }
}

// Each HELPITEM needs exactly three numbers, which are narrowed to 16 bits in the entry.
bool ParseHelpTable(Cursor& c, ULONG* id, std::vector<HelpTableEntry>* out) {
  LONG v;
  if (!c.Keyword("HELPTABLE") || !c.Number(&v, "the table's number")) return c.Fail("expected HELPTABLE number");
  *id = ULONG(v);
  for (;;) {
    if (c.AtEnd()) return c.Fail("END missing at the end of the help table");
    if (c.Keyword("END")) return true;
    LONG a, s, p;
    if (!c.Keyword("HELPITEM")) return c.Fail("expected HELPITEM or END");
    if (!c.Number(&a, "the window identifier") || !c.Number(&s, "the subtable") ||
        !c.Number(&p, "the extended help panel"))
      return false;
    out->push_back({USHORT(a), USHORT(s), USHORT(p)});
  }
}

// Built like ParseHelpTable, but with two numbers per entry, the item and its panel.
bool ParseHelpSubtable(Cursor& c, ULONG* id, std::vector<HelpSubtableEntry>* out) {
  LONG v;
  if (!c.Keyword("HELPSUBTABLE") || !c.Number(&v, "the subtable's number"))
    return c.Fail("expected HELPSUBTABLE number");
  *id = ULONG(v);
  for (;;) {
    if (c.AtEnd()) return c.Fail("END missing at the end of the help subtable");
    if (c.Keyword("END")) return true;
    LONG item, panel;
    if (!c.Keyword("HELPSUBITEM")) return c.Fail("expected HELPSUBITEM or END");
    if (!c.Number(&item, "the item identifier") || !c.Number(&panel, "the panel")) return false;
    out->push_back({USHORT(item), USHORT(panel)});
  }
}

// Tokenizes a stored text and hands a cursor over it to parse. The message is dropped, so callers
// learn only that loading failed. Tokens hold copies of the text, but the cursor points to locals
// here and must not be kept by parse.
template <typename Fn>
bool ParseText(const Blob& blob, Fn&& parse) {
  std::vector<Token> tokens;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(blob.data), blob.size);
  if (!Tokenize(text, &tokens, &error)) return false;
  Cursor c{&tokens, 0, tokens.size(), &kNoSymbols, &error};
  return parse(c);
}

}  // namespace

// Stores the pointer, not a copy, so the data must stay valid as long as the entry, or a Blob
// obtained from it, is in use. Registering the same module, type and number again replaces the
// entry.
void Register(HMODULE hmod, ULONG type, ULONG id, const void* data, size_t size) {
  std::lock_guard lock(Reg().mutex);
  Reg().entries[Key{hmod, type, id}] = Blob{static_cast<const unsigned char*>(data), size};
}

// Removing an entry that does not exist does nothing. The bytes themselves are not freed.
void Unregister(HMODULE hmod, ULONG type, ULONG id) {
  std::lock_guard lock(Reg().mutex);
  Reg().entries.erase(Key{hmod, type, id});
}

// Copies out the pointer and size under the lock; the bytes are read after it is released. A null
// blob makes this a plain test for existence.
bool Find(HMODULE hmod, ULONG type, ULONG id, Blob* blob) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().entries.find(Key{hmod, type, id});
  if (it == Reg().entries.end()) return false;
  if (blob) *blob = it->second;
  return true;
}

// An empty result covers both a missing entry and text that does not parse. The other parsing
// loaders behave the same way.
std::optional<std::vector<MenuItem>> LoadMenuTemplate(HMODULE hmod, ULONG id) {
  Blob blob;
  std::vector<MenuItem> items;
  // Receives the number written in the text. It is not compared with id, because the registry key
  // has already chosen the resource.
  ULONG found;
  if (!Find(hmod, RT_MENU, id, &blob) || !ParseText(blob, [&](Cursor& c) { return ParseMenu(c, &found, &items); }))
    return std::nullopt;
  return items;
}

std::optional<std::vector<ACCEL>> LoadAccelTemplate(HMODULE hmod, ULONG id) {
  Blob blob;
  std::vector<ACCEL> entries;
  ULONG found;
  if (!Find(hmod, RT_ACCELTABLE, id, &blob) ||
      !ParseText(blob, [&](Cursor& c) { return ParseAccel(c, &found, &entries); }))
    return std::nullopt;
  return entries;
}

std::optional<DialogTemplate> LoadDialogTemplate(HMODULE hmod, ULONG id) {
  Blob blob;
  DialogTemplate d;
  if (!Find(hmod, RT_DIALOG, id, &blob) || !ParseText(blob, [&](Cursor& c) { return ParseDialog(c, &d); }))
    return std::nullopt;
  return d;
}

std::optional<std::vector<HelpTableEntry>> LoadHelpTable(HMODULE hmod, ULONG id) {
  Blob blob;
  std::vector<HelpTableEntry> out;
  ULONG found;
  if (!Find(hmod, RT_HELPTABLE, id, &blob) ||
      !ParseText(blob, [&](Cursor& c) { return ParseHelpTable(c, &found, &out); }))
    return std::nullopt;
  return out;
}

std::optional<std::vector<HelpSubtableEntry>> LoadHelpSubtable(HMODULE hmod, ULONG id) {
  Blob blob;
  std::vector<HelpSubtableEntry> out;
  ULONG found;
  if (!Find(hmod, RT_HELPSUBTABLE, id, &blob) ||
      !ParseText(blob, [&](Cursor& c) { return ParseHelpSubtable(c, &found, &out); }))
    return std::nullopt;
  return out;
}

// Reads the one-string form that ParseResourceScript writes for each line of a STRINGTABLE, for
// example STRING 5 "Hi".
std::optional<std::string> LoadStringResource(HMODULE hmod, ULONG id) {
  Blob blob;
  std::string text;
  if (!Find(hmod, RT_STRING, id, &blob) || !ParseText(blob, [&](Cursor& c) {
        LONG v;
        return c.Keyword("STRING") && c.Number(&v, "id") && c.String(&text, "text");
      }))
    return std::nullopt;
  return text;
}

bool LoadImageData(HMODULE hmod, ULONG type, ULONG id, Blob* blob) { return Find(hmod, type, id, blob); }

// Appends one entry per statement, or one per string of a STRINGTABLE, while INCLUDE and DEFINE
// only change the symbols. It stops at the first error, and entries found before that stay in the
// vector.
bool ParseResourceScript(std::string_view text, const std::string& baseDir,
                         std::vector<ScriptEntry>* entries, std::string* error) {
  std::vector<Token> tokens;
  if (!Tokenize(text, &tokens, error)) return false;
  std::map<std::string, LONG> symbols;
  Cursor c{&tokens, 0, tokens.size(), &symbols, error};
  // With a baseDir of res, img/a.bmp becomes res/img/a.bmp. An empty path, or one that starts with
  // a slash, is left as it is.
  auto dir = [&](const std::string& path) {
    return path.empty() || path[0] == '/' || baseDir.empty() ? path : baseDir + "/" + path;
  };
  while (!c.AtEnd()) {
    // Remembered before any token is taken, so that the stored text includes the leading keyword,
    // which the parser expects again at load time.
    size_t start = c.pos;
    int line = c.Peek().line;
    const std::string word = c.Peek().text;
    ScriptEntry e;
    e.line = line;
    if (c.Keyword("INCLUDE")) {
      std::string path;
      if (!c.String(&path, "the header's name") || !ReadDefines(dir(path), &symbols, error)) {
        // Messages from the cursor already begin with a line, but the one from ReadDefines gives
        // just the path, so the line of the INCLUDE is put in front.
        if (error->find("line") != 0) *error = "line " + std::to_string(line) + ": " + *error;
        return false;
      }
      continue;
    }
    if (c.Keyword("DEFINE") || c.Keyword("#define")) {
      if (c.AtEnd() || c.Peek().kind != Token::Word) return c.Fail("expected a name after DEFINE");
      std::string name = c.Peek().text;
      ++c.pos;
      LONG v;
      if (!c.Expression(&v, "the value")) return false;
      // A symbol applies from here on, since each statement is resolved as soon as it is read.
      // After DEFINE A 5, DEFINE B A | 8 gives 13; redefining A later does not change B.
      symbols[name] = v;
      continue;
    }
    bool ok = true;
    // The word is only looked at here. ParseMenu and its fellows take the keyword themselves,
    // whereas the image and STRINGTABLE branches have to step over it.
    if (word == "MENU") {
      std::vector<MenuItem> items;
      ok = ParseMenu(c, &e.id, &items);
      e.type = RT_MENU;
    } else if (word == "ACCELTABLE") {
      std::vector<ACCEL> a;
      ok = ParseAccel(c, &e.id, &a);
      e.type = RT_ACCELTABLE;
    } else if (word == "DIALOG") {
      DialogTemplate d;
      ok = ParseDialog(c, &d);
      e.id = d.id;
      e.type = RT_DIALOG;
    } else if (word == "HELPTABLE") {
      std::vector<HelpTableEntry> h;
      ok = ParseHelpTable(c, &e.id, &h);
      e.type = RT_HELPTABLE;
    } else if (word == "HELPSUBTABLE") {
      std::vector<HelpSubtableEntry> h;
      ok = ParseHelpSubtable(c, &e.id, &h);
      e.type = RT_HELPSUBTABLE;
    } else if (word == "BITMAP" || word == "ICON" || word == "POINTER") {
      ++c.pos;
      LONG id;
      std::string file;
      if (!c.Number(&id, "the number") || !c.String(&file, "the image file")) return false;
      // ICON and POINTER share one type and therefore one range of numbers: ICON 1 and POINTER 1
      // would lead to the same registry key.
      e.type = word == "BITMAP" ? RT_BITMAP : RT_POINTER;
      e.id = ULONG(id);
      // An image entry carries a path in place of text; the file is not opened here.
      e.imagePath = dir(file);
      entries->push_back(e);
      continue;
    } else if (word == "STRINGTABLE") {
      ++c.pos;
      // Every string becomes an entry of its own with the line of the STRINGTABLE, so it can be
      // loaded by number without the rest of the table.
      for (;;) {
        if (c.AtEnd()) return c.Fail("END missing at the end of the string table");
        if (c.Keyword("END")) break;
        LONG id;
        std::string s;
        if (!c.Number(&id, "the string's number") || !c.String(&s, "the string")) return false;
        ScriptEntry se;
        se.type = RT_STRING;
        se.id = ULONG(id);
        se.line = line;
        // Builds the tokens by hand so that Canonical does the quoting. The number is already
        // resolved, so an empty symbol map is enough, and the line numbers play no part in the
        // output.
        std::vector<Token> one{{Token::Word, "STRING", 0}, {Token::Word, std::to_string(id), 0},
                               {Token::String, s, 0}};
        se.text = Canonical(one, 0, one.size(), {});
        entries->push_back(se);
      }
      continue;
    } else {
      return c.Fail("expected MENU, ACCELTABLE, DIALOG, BITMAP, ICON, POINTER, HELPTABLE, "
                    "HELPSUBTABLE, STRINGTABLE, INCLUDE or DEFINE, found '" + word + "'");
    }
    if (!ok) return false;
    // Covers the keyword up to and including END, where the parser left the cursor. With ID_M
    // defined as 7, MENU ID_M is stored as MENU 7.
    e.text = Canonical(tokens, start, c.pos, symbols);
    entries->push_back(e);
  }
  return true;
}

}  // namespace os2p::win::res
