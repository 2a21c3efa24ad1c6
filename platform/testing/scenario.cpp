/*
 * Plays a text scenario against a program: the text is parsed into steps, those up to "start" fill
 * the StartOptions, and the rest run as the script given to RunProgram. Runner turns each of these
 * later steps into Session calls and passes their checks to Require, which ends the script at the
 * first failure. Two exceptions keep the outcomes apart: BadScenario for a step that is written
 * wrongly, exit code 2, and ScriptFailed for a check that did not hold, exit code 1. Each step
 * played is reported as soon as it is done.
 */
#include "scenario.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "harness.h"
#include "program_registry.h"
#include "os2.h"
#include "scenario_parse.h"

namespace os2p::testing {
namespace {

// Thrown for a mistake in the scenario itself. It must not leave the script: RunScenario catches
// it around each step and throws ScriptFailed instead, the type RunProgram catches.
struct BadScenario {
  std::string what;
};

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Base 0 lets strtol read the prefix: "10" is 10, "0x10" is 16 and "010" is 8. The whole word must
// be used up, so "12a" is refused; an empty word needs its own test, as strtol would stop at its
// end and give 0.
long Number(const ScenarioStep& step, size_t index) {
  if (index >= step.args.size()) throw BadScenario{"a number is missing"};
  const std::string& word = step.args[index];
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end) throw BadScenario{"\"" + word + "\" is not a number"};
  return value;
}

// For words read before Arity can run: Wait and Expect need the first word to know how many others
// belong to it. The reference points into the step.
const std::string& Word(const ScenarioStep& step, size_t index, const char* what) {
  if (index >= step.args.size()) throw BadScenario{std::string(what) + " is missing"};
  return step.args[index];
}

// Counts all words after the verb, so "wait title X" has two. Callers index step.args directly
// afterwards, so this check has to come first.
void Arity(const ScenarioStep& step, size_t min, size_t max) {
  if (step.args.size() < min || step.args.size() > max)
    throw BadScenario{"wrong number of words after \"" + step.verb + "\""};
}

ULONG ButtonAnswer(const std::string& name) {
  static const std::map<std::string, ULONG> answers = {
      {"OK", MBID_OK},     {"CANCEL", MBID_CANCEL}, {"ABORT", MBID_ABORT}, {"RETRY", MBID_RETRY},
      {"IGNORE", MBID_IGNORE}, {"YES", MBID_YES},   {"NO", MBID_NO},       {"HELP", MBID_HELP},
      {"ENTER", MBID_ENTER}};
  std::string upper;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 may have.
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = answers.find(upper);
  if (it == answers.end()) throw BadScenario{"unknown button \"" + name + "\""};
  return it->second;
}

// The clamp gives an empty list when there are no words from that index on; without it the start
// iterator could pass the end.
std::vector<std::string> Rest(const ScenarioStep& step, size_t from) {
  return std::vector<std::string>(step.args.begin() + std::min(from, step.args.size()), step.args.end());
}

// Plays one step at a time on the script's thread. Step picks the action by verb and leaves "wait"
// and "expect" to their own methods; returning normally means the step passed, since both kinds of
// failure leave by exception.
class Runner {
 public:
  Runner(Session& s, std::ostream& out) : s_(s), out_(out) {}

  void Step(const ScenarioStep& step) {
    const std::string& v = step.verb;
    if (Same(v, "command")) {
      Arity(step, 1, 1);
      Need(s_.Command(static_cast<USHORT>(Number(step, 0))));
    } else if (Same(v, "toolbar")) {
      Arity(step, 1, 1);
      Need(s_.PressToolbar(Number(step, 0)));
    } else if (Same(v, "click")) {
      Arity(step, 3, 4);
      const std::string& cls = Word(step, 0, "a window class");
      // "main" stands for the main client; another name is searched from the desktop down, so it
      // can also find a window in a dialog.
      HWND hwnd = Same(cls, "main") ? s_.MainClient() : s_.FindWindow(0, cls);
      // Require does not return from a failed check, so the click below is not reached with a null
      // window.
      if (!hwnd) Need({false, "no window of class \"" + cls + "\""});
      Need(s_.Click(hwnd, Number(step, 1), Number(step, 2), step.args.size() > 3 ? Number(step, 3) : 1));
    } else if (Same(v, "key")) {
      Arity(step, 1, 1);
      Need(s_.Key(step.args[0]));
    } else if (Same(v, "answer")) {
      Arity(step, 2, 2);
      const std::string& what = step.args[0];
      if (Same(what, "box")) {
        s_.AnswerNextBox(ButtonAnswer(step.args[1]));
      } else if (Same(what, "file")) {
        // "cancel" in any case is taken as the word for cancelling, not as a path.
        if (Same(step.args[1], "cancel"))
          s_.AnswerNextFileDialog(std::nullopt);
        else
          s_.AnswerNextFileDialog(step.args[1]);
      } else {
        throw BadScenario{"answer what? (box or file)"};
      }
    } else if (Same(v, "field")) {
      Arity(step, 2, 2);
      Need(s_.SetField(static_cast<USHORT>(Number(step, 0)), step.args[1]));
    } else if (Same(v, "push")) {
      Arity(step, 1, 1);
      Need(s_.PressButton(static_cast<USHORT>(Number(step, 0))));
    } else if (Same(v, "check")) {
      Arity(step, 2, 2);
      Need(s_.SetChecked(static_cast<USHORT>(Number(step, 0)), OnOff(step.args[1])));
    } else if (Same(v, "select")) {
      std::vector<int> indexes;
      // With no numbers the list stays empty, and as SelectItems selects exactly what it is given,
      // "select" alone clears the selection.
      for (size_t i = 0; i < step.args.size(); ++i) indexes.push_back(static_cast<int>(Number(step, i)));
      Need(s_.SelectItems(indexes));
    } else if (Same(v, "drop")) {
      if (step.args.empty()) throw BadScenario{"drop needs at least one path"};
      Need(s_.DropFiles(step.args));
    } else if (Same(v, "refused-drop")) {
      if (step.args.empty()) throw BadScenario{"refused-drop needs at least one path"};
      Check c = s_.DropFiles(step.args);
      // The result is turned round: an accepted drop fails the step, and the text is written anew
      // to match.
      Need({!c.ok, c.ok ? "the drop was accepted" : "drop refused"});
    } else if (Same(v, "drag-onto")) {
      Arity(step, 1, 1);
      if (!Same(step.args[0], "main")) throw BadScenario{"drag-onto knows only \"main\""};
      // This only sets the target for the next drag, so the step goes before the one that starts
      // the drag. The main client is looked up now, not when the drag happens.
      s_.CompleteNextDragOn(s_.MainClient());
    } else if (Same(v, "file")) {
      Arity(step, 2, 2);
      Need(s_.WriteFile(step.args[0], step.args[1]));
    } else if (Same(v, "wait")) {
      Wait(step);
    } else if (Same(v, "expect")) {
      Expect(step);
    } else if (Same(v, "forget")) {
      s_.ForgetBoxes();
    } else if (Same(v, "timeout")) {
      Arity(step, 1, 1);
      s_.SetDeadline(std::chrono::milliseconds(Number(step, 0)));
    } else if (Same(v, "dump")) {
      out_ << s_.Dump() << std::flush;
    } else if (Same(v, "close")) {
      // Nothing is closed here. The loop in RunScenario sees the flag and ends the script, upon
      // which the harness closes the program; steps after "close" are not played.
      closed_ = true;
    } else {
      throw BadScenario{"unknown command \"" + v + "\""};
    }
  }

  bool Closed() const { return closed_; }

 private:
  static bool OnOff(const std::string& word) {
    if (Same(word, "on")) return true;
    if (Same(word, "off")) return false;
    throw BadScenario{"expected on or off, not \"" + word + "\""};
  }

  void Need(const Check& check) { s_.Require(check); }

  // Each part is searched below the window found for the part before. For "main/#5" the first
  // round yields the main client, and the second looks for "#5" inside it and returns. A part that
  // is not found must end the search at once: 0 as the root means the desktop, so the next class
  // would be looked for everywhere.
  HWND FindByPath(const std::string& path) {
    HWND at = 0;
    size_t from = 0;
    while (from <= path.size()) {
      size_t slash = path.find('/', from);
      std::string cls = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
      at = Same(cls, "main") ? s_.MainClient() : s_.FindWindow(at, cls);
      if (!at || slash == std::string::npos) return at;
      from = slash + 1;
    }
    return at;
  }

  // The first word selects the condition, and the counts given to Arity include it. The lambdas
  // may use locals by reference because WaitUntil holds this thread until the wait is over.
  void Wait(const ScenarioStep& step) {
    const std::string& what = Word(step, 0, "what to wait for");
    if (Same(what, "title")) {
      Arity(step, 2, 2);
      Need(s_.WaitForTitle(step.args[1]));
    } else if (Same(what, "status")) {
      Arity(step, 2, 2);
      Need(s_.WaitForStatus(step.args[1]));
    } else if (Same(what, "list")) {
      // With no items after "list" this waits for an empty list.
      Need(s_.WaitForList(Rest(step, 1)));
    } else if (Same(what, "box")) {
      Arity(step, 2, 2);
      Need(s_.WaitForBox(step.args[1]));
    } else if (Same(what, "dialog")) {
      Arity(step, 2, 2);
      Need(s_.WaitForDialog(step.args[1]));
    } else if (Same(what, "nodialog")) {
      Need(s_.WaitForNoDialog());
    } else if (Same(what, "help")) {
      Arity(step, 2, 2);
      Need(s_.WaitForHelp(static_cast<int>(Number(step, 1))));
    } else if (Same(what, "drag")) {
      Need(s_.WaitForDrag());
    } else if (Same(what, "file")) {
      Arity(step, 2, 2);
      std::string path = step.args[1];
      Need(s_.WaitUntil([&] { return s_.FileExists(path); }, "file \"" + path + "\""));
    } else if (Same(what, "link")) {
      Arity(step, 2, 2);
      std::string name = step.args[1];
      Need(s_.WaitUntil([&] {
        // Links read "name -> host folder", and the scenario may give the whole line or the name
        // alone. The arrow is part of the prefix tested, so "Docs" matches "Docs -> /tmp/a" but
        // not "Docs2 -> /tmp/a".
        for (const auto& link : s_.DesktopLinks())
          if (link == name || link.rfind(name + " -> ", 0) == 0) return true;
        return false;
      }, "desktop link \"" + name + "\""));
    } else if (Same(what, "field")) {
      Arity(step, 3, 3);
      USHORT id = static_cast<USHORT>(Number(step, 1));
      // Each check stores what it saw in seen, so a wait that fails can report the last value.
      std::string text = step.args[2], seen;
      Check c = s_.WaitUntil([&] { seen = s_.DialogField(id); return seen == text; },
                             "field " + std::to_string(id) + " \"" + text + "\"");
      if (!c) c.what += "; it holds \"" + seen + "\"";
      Need(c);
    } else if (Same(what, "text")) {
      // wait text CLASS[/CLASS...] TEXT: the first window found by that class
      // path (each class a descendant of the one before; "#5" static texts,
      // "#10" multi-line entry fields, "main" the main client) shows TEXT.
      Arity(step, 3, 3);
      std::string path = step.args[1], text = step.args[2], seen = "(no such window)";
      // The path is resolved again on every check, as the window may appear only during the wait.
      // If it never does, seen keeps its first text and the failure says so.
      Check c = s_.WaitUntil([&] {
        HWND hwnd = FindByPath(path);
        if (!hwnd) return false;
        seen = s_.Text(hwnd);
        return seen == text;
      }, "text of " + path + " \"" + text + "\"");
      if (!c) c.what += "; it shows \"" + seen + "\"";
      Need(c);
    } else if (Same(what, "window")) {
      // wait window TITLE: a top-level window with this title is shown.
      Arity(step, 2, 2);
      std::string title = step.args[1];
      Need(s_.WaitUntil([&] {
        for (const auto& w : s_.Windows(false))
          if (w.visible && w.text == title) return true;
        return false;
      }, "a window \"" + title + "\""));
    } else if (Same(what, "beep")) {
      // A beep recorded before this step satisfies it too.
      Need(s_.WaitUntil([&] { return !s_.Beeps().empty(); }, "a beep"));
    } else {
      throw BadScenario{"wait for what? \"" + what + "\""};
    }
  }

  // Looks once and does not wait, unlike Wait. A scenario that expects the result of a posted
  // action should first wait for something that shows the action is done.
  void Expect(const ScenarioStep& step) {
    const std::string& what = Word(step, 0, "what to expect");
    if (Same(what, "boxes")) {
      Arity(step, 2, 2);
      long n = Number(step, 1);
      size_t seen = s_.Boxes().size();
      Need({seen == size_t(n), "boxes " + std::to_string(n) + ": " + std::to_string(seen) + " shown"});
    } else if (Same(what, "box")) {
      // expect box INDEX CAPTION TEXT: the box at that index (from the
      // start or the last "forget boxes"), exactly.
      Arity(step, 4, 4);
      long index = Number(step, 1);
      auto boxes = s_.Boxes();
      if (index < 0 || size_t(index) >= boxes.size())
        Need({false, "box " + std::to_string(index) + ": only " + std::to_string(boxes.size()) + " shown"});
      // The index is in range here, because the failed check above ends the script.
      const Box& box = boxes[index];
      bool ok = box.caption == step.args[2] && box.text == step.args[3];
      Need({ok, "box " + std::to_string(index) + " \"" + step.args[2] + "\" \"" + step.args[3] +
                    "\"; it is \"" + box.caption + "\" \"" + box.text + "\""});
    } else if (Same(what, "selection")) {
      // The order counts: the numbers must come as ListSelection returns them. With none given,
      // the selection must be empty.
      std::vector<int> wanted;
      for (size_t i = 1; i < step.args.size(); ++i) wanted.push_back(static_cast<int>(Number(step, i)));
      auto seen = s_.ListSelection();
      std::string list;
      for (int i : seen) list += " " + std::to_string(i);
      Need({seen == wanted, "selection; it is" + (list.empty() ? std::string(" empty") : list)});
    } else if (Same(what, "content")) {
      Arity(step, 3, 3);
      std::string seen = s_.ReadFile(step.args[1]);
      Need({seen == step.args[2], "content of \"" + step.args[1] + "\"; it is \"" + seen + "\""});
    } else if (Same(what, "drag")) {
      // expect drag PATH ...: the last drag the program started offered
      // exactly these items, each its container name and source name.
      auto drags = s_.Drags();
      std::vector<std::string> wanted = Rest(step, 1), seen;
      // Container and source are joined as they are: "C:\DOCS\" and "A.TXT" make "C:\DOCS\A.TXT".
      if (!drags.empty())
        for (const auto& item : drags.back().items) seen.push_back(item.container + item.source);
      std::string shown;
      for (const auto& path : seen) shown += " \"" + path + "\"";
      // The test for an empty list matters when no paths are given: both lists are then empty and
      // equal, yet the step must fail if no drag was started.
      Need({!drags.empty() && seen == wanted,
            drags.empty() ? "drag: the program started none" : "drag; it offered" + shown});
    } else if (Same(what, "nofile")) {
      Arity(step, 2, 2);
      Need({!s_.FileExists(step.args[1]), "no file \"" + step.args[1] + "\""});
    } else if (Same(what, "checked")) {
      Arity(step, 3, 3);
      bool on = OnOff(step.args[2]);
      bool seen = s_.ButtonChecked(static_cast<USHORT>(Number(step, 1)));
      Need({seen == on, "button " + step.args[1] + " " + step.args[2]});
    } else if (Same(what, "filedialog")) {
      // expect filedialog TITLE INITIAL: the last file dialog shown.
      Arity(step, 3, 3);
      auto dialogs = s_.FileDialogs();
      if (dialogs.empty()) Need({false, "file dialog: none was shown"});
      const auto& d = dialogs.back();
      Need({d.title == step.args[1] && d.initial == step.args[2],
            "file dialog \"" + step.args[1] + "\" \"" + step.args[2] + "\"; it was \"" + d.title +
                "\" \"" + d.initial + "\""});
    } else {
      throw BadScenario{"expect what? \"" + what + "\""};
    }
  }

  Session& s_;
  std::ostream& out_;
  bool closed_ = false;
};

std::string Where(const std::string& name, const ScenarioStep& step) {
  return name + ":" + std::to_string(step.line) + ": ";
}

}  // namespace

// Returns 2 when the scenario cannot be run as written, 1 when a check failed and 0 when the steps
// played passed. Mistakes found before RunProgram is called return without starting the program.
ScenarioResult RunScenario(const std::string& text, const std::string& name,
                           const std::string& baseDir, std::ostream& out) {
  std::vector<ScenarioStep> steps;
  std::string error;
  if (!ParseScenario(text, steps, error)) {
    out << name << ": " << error << "\n";
    return {2, error};
  }
  // Everything up to "start" prepares the run.
  StartOptions options;
  size_t first = 0;
  bool started = false;
  try {
    // The increment runs before started is tested, so with "start" at index 3 the loop ends with
    // first at 4, the first step to play. A throw skips the increment, so the handler below finds
    // the faulty step at first.
    for (; first < steps.size() && !started; ++first) {
      const ScenarioStep& step = steps[first];
      if (Same(step.verb, "program")) {
        Arity(step, 1, 1);
        options.program = step.args[0];
      } else if (Same(step.verb, "file")) {
        Arity(step, 2, 2);
        // A later "file" or "copy" to the same path, spelled the same, replaces the earlier bytes.
        options.files[step.args[0]] = step.args[1];
      } else if (Same(step.verb, "folder")) {
        Arity(step, 1, 1);
        options.folders.push_back(step.args[0]);
      } else if (Same(step.verb, "copy")) {
        Arity(step, 2, 2);
        std::filesystem::path from = step.args[0];
        if (from.is_relative()) from = std::filesystem::path(baseDir) / from;
        std::ifstream in(from, std::ios::binary);
        if (!in) throw BadScenario{"cannot read \"" + from.string() + "\""};
        std::ostringstream bytes;
        // Inserting an empty file sets the fail bit of bytes, but str() still gives the empty
        // content wanted.
        bytes << in.rdbuf();
        options.files[step.args[1]] = bytes.str();
      } else if (Same(step.verb, "timeout")) {
        Arity(step, 1, 1);
        options.deadline = std::chrono::milliseconds(Number(step, 0));
      } else if (Same(step.verb, "install")) {
        Arity(step, 1, 1);
        // Taken against the scenario file, as copy's files are, and made
        // absolute: the program directory is mapped from it.
        std::filesystem::path dir = step.args[0];
        if (dir.is_relative()) dir = std::filesystem::path(baseDir) / dir;
        std::error_code ec;
        // lexically_normal resolves ".." by spelling alone, so "/a/b/../bin" becomes "/a/bin". The
        // error code form keeps absolute from throwing, and the test below turns an error into a
        // BadScenario.
        dir = std::filesystem::absolute(dir, ec).lexically_normal();
        if (ec || !std::filesystem::is_directory(dir))
          throw BadScenario{"no folder \"" + dir.string() + "\" to install from"};
        options.installDir = dir.string();
      } else if (Same(step.verb, "start")) {
        options.args = step.args;
        started = true;
      } else {
        throw BadScenario{"\"" + step.verb + "\" before \"start\""};
      }
    }
  } catch (const BadScenario& bad) {
    out << Where(name, steps[first]) << bad.what << "\n";
    return {2, bad.what};
  }
  if (!started) {
    out << name << ": no \"start\" line\n";
    return {2, "no start"};
  }

  // Checked here so that an unknown name counts as a mistake in the scenario. An empty name asks
  // for the default program.
  if (!FindRegisteredProgram(options.program)) {
    std::string what = "no program \"" + options.program + "\" is linked into this runner";
    out << name << ": " << what << "\n";
    return {2, what};
  }

  // Lives outside the script because the lambda fills it on the script's thread; it is read once
  // RunProgram has returned.
  ScenarioResult result;
  const ScenarioStep* failedAt = nullptr;
  RunResult run = RunProgram(options, [&](Session& session) {
    Runner runner(session, out);
    for (size_t i = first; i < steps.size() && !runner.Closed(); ++i) {
      failedAt = &steps[i];
      try {
        runner.Step(steps[i]);
      } catch (const BadScenario& bad) {
        // Stored before the throw, as RunProgram reports only that the script failed and the code
        // 2 would otherwise be lost.
        result = {2, Where(name, steps[i]) + bad.what};
        out << result.message << std::endl;
        throw ScriptFailed{bad.what};
      } catch (const ScriptFailed& failed) {
        result = {1, Where(name, steps[i]) + "FAILED " + steps[i].source + ": " + failed.what};
        // Said at once: closing the program afterwards may take long.
        out << result.message << std::endl;
        // Passed on so that RunProgram learns of the failure and closes the program.
        throw;
      }
      // endl flushes, so if a later step hangs, the output already shows the last one that
      // finished.
      out << Where(name, steps[i]) << "ok " << steps[i].source << std::endl;
    }
    failedAt = nullptr;
  });
  // Covers a failure that neither handler above recorded. Testing for 0 keeps a code of 2 from
  // being overwritten with 1.
  if (!run.scriptOk && result.exitCode == 0) {
    result = {1, name + ": " + run.failure};
    out << result.message << std::endl;
  }
  // The program's own exit code is only printed: a program that returns 5 still passes.
  if (result.exitCode == 0) out << name << ": passed (program exit code " << run.exitCode << ")" << std::endl;
  return result;
}

}  // namespace os2p::testing
