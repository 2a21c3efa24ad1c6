// kestro-scenario's contract, with the demonstration program: exit codes and
// the one line that names the failed step.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace {

// The exit code starts at -1, a value none of these tests expects, so a default-constructed result
// cannot pass for a real run.
struct RunnerOutput {
  int exitCode = -1;
  std::string output;
};

// Runs the scenario runner to its end and returns its exit code with everything it printed. A file
// of "-" makes the runner read the scenario from standard input, which is where input goes;
// messages then name the file as "(stdin)".
RunnerOutput RunScenario(const std::string& file, const std::string& input = "") {
  QProcess runner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With DISPLAY gone and the offscreen platform chosen, the run neither needs nor touches the
  // desktop of whoever starts the tests.
  env.remove("DISPLAY");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  runner.setProcessEnvironment(env);
  // Standard error is folded into standard output, so the single readAll below also holds the
  // failure messages.
  runner.setProcessChannelMode(QProcess::MergedChannels);
  runner.start(OS2_SCENARIO_RUNNER, {QString::fromStdString(file)});
  if (!input.empty()) runner.write(input.c_str());
  // Closing the channel gives the runner end of file; without it a runner reading "-" would wait
  // for more text until the time limit.
  runner.closeWriteChannel();
  EXPECT_TRUE(runner.waitForFinished(120000)) << file;
  return {runner.exitCode(), runner.readAll().toStdString()};
}

std::string Scenario(const char* name) { return std::string(OS2_SCENARIO_DIR) + "/" + name; }

TEST(ScenarioRunner, PassingScenariosExitZero) {
  for (const char* name : {"worker.scn", "exit.scn", "worker-box.scn"}) {
    RunnerOutput run = RunScenario(Scenario(name));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Only the tail of the line is matched, because the runner is given a full path and may print
    // a directory before the name.
    EXPECT_NE(run.output.find(std::string(name) + ": passed"), std::string::npos) << run.output;
  }
}

TEST(ScenarioRunner, FirstFailedExpectationNamesItsLineAndExitsOne) {
  RunnerOutput run = RunScenario(Scenario("failing.scn"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("failing.scn:5: FAILED wait title \"Not the title\""), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("the title is \"Demo\""), std::string::npos) << run.output;
  // The step's "ok" line must be absent: the first failed expectation ends the run, and later
  // steps are not carried out.
  EXPECT_EQ(run.output.find("ok command 201"), std::string::npos) << "ran past the failure";
}

// Host paths of install and copy are taken against the scenario file, not
// against wherever the runner was started.
TEST(ScenarioRunner, InstallAndCopyPathsAreRelativeToTheScenarioFile) {
  // The directory and all that is in it are removed when temp goes out of scope, so it has to
  // outlive both runs.
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  std::filesystem::path root = temp.path().toStdString();
  std::filesystem::create_directories(root / "inst");
  std::filesystem::create_directories(root / "scenarios");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the runner reads it.
  std::ofstream(root / "inst" / "NOTE.TXT") << "noted\n";
  // The scenario lies in scenarios/ and names ../inst, which leads to root/inst only when taken
  // from the scenario's own folder; the runner inherits this test's working directory, from which
  // the same path would lead elsewhere.
  std::ofstream(root / "scenarios" / "install.scn")
      << "program demo\n"
         "install ../inst\n"
         "copy ../inst/NOTE.TXT \"C:\\MY DOCS\\\\NOTE.TXT\"\n"
         "start\n"
         "wait status Ready\n"
         "expect content P:\\NOTE.TXT \"noted\\n\"\n"
         "expect content \"C:\\MY DOCS\\NOTE.TXT\" \"noted\\n\"\n";
  RunnerOutput run = RunScenario((root / "scenarios" / "install.scn").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The second run covers a scenario with no file of its own, whose install folder does not exist.
  RunnerOutput missing = RunScenario("-", "program demo\ninstall no-such-folder\nstart\n");
  EXPECT_EQ(missing.exitCode, 2) << missing.output;
  EXPECT_NE(missing.output.find("to install from"), std::string::npos) << missing.output;
}

TEST(ScenarioRunner, WrongScenariosExitTwoWithoutRunning) {
  // Pairs a faulty scenario with a part of the message it must bring.
  struct Case {
    const char* text;
    const char* message;
  };
  // Line numbers count from 1 in the text given: "frobnicate 3" follows two good lines, so its
  // message says 3. A missing "start" belongs to no single line, so that message carries no
  // number.
  const Case cases[] = {
      {"program demo\nstart\nfrobnicate 3\n", "(stdin):3: unknown command \"frobnicate\""},
      {"program demo\ncommand 201\n", "(stdin):2: \"command\" before \"start\""},
      {"program demo\nwait title \"open\n", "(stdin): line 2: missing closing quote"},
      {"program demo\n", "(stdin): no \"start\" line"},
      {"program nosuch\nstart\n", "no program \"nosuch\""},
      {"program demo\nstart\ncommand twelve\n", "(stdin):3: \"twelve\" is not a number"},
  };
  for (const Case& c : cases) {
    RunnerOutput run = RunScenario("-", c.text);
    EXPECT_NE(run.exitCode, 0) << c.text;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.text << "\n" << run.output;
  }
}

}  // namespace
