// The registered scenario verbs are the one list of them: --help prints it, and the README's
// verb table must match it row for row.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/frontend/headless/scenario.h"
#include "tests/support/run_binary.h"

namespace {

// A bare pipe would end the Markdown cell, so `a|b` becomes `a\|b`. Other characters pass through
// unchanged.
std::string escapePipes(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

/// The README row a verb needs: "| `USAGE` | MEANING |".
std::string readmeRow(const engine::scenario::Verb& verb) {
  return "| `" + escapePipes(verb.usage) + "` | " + escapePipes(verb.help) + " |";
}

/// The rows of the README's table under "| verb | meaning |".
std::set<std::string> readmeVerbRows() {
  // The path is fixed at build time, so the working directory does not matter. A file that can't
  // be opened yields no rows, which the caller's ASSERT_FALSE reports.
  std::ifstream in(RC_SOURCE_DIR "/README.md");
  std::set<std::string> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line == "| verb | meaning |") {
      inTable = true;
      // Skipped because it also starts with a pipe and would otherwise be collected as a verb's
      // row.
      std::getline(in, line);  // the "| --- | --- |" line
      continue;
    }
    if (!inTable) continue;
    // The first line that is not a row ends the table, so later tables in the README are never
    // mixed in.
    if (line.empty() || line[0] != '|') break;
    rows.insert(line);
  }
  return rows;
}

TEST(VerbTable, EveryVerbHasAUsageAndAHelpLine) {
  // Without this an empty list would pass, since the loop would check nothing.
  ASSERT_FALSE(engine::scenario::verbs().empty());
  for (const auto* verb : engine::scenario::verbs()) {
    // rfind with start 0 can only match at the front, so this asks whether the usage begins with
    // the verb's name.
    EXPECT_EQ(verb->usage.rfind(verb->name, 0), 0u) << verb->name << ": " << verb->usage;
    EXPECT_FALSE(verb->help.empty()) << verb->name << " says nothing of what it does";
  }
}

TEST(VerbTable, ReadmeTableListsExactlyTheRegisteredVerbs) {
  std::set<std::string> readme = readmeVerbRows();
  ASSERT_FALSE(readme.empty()) << "README.md has no \"| verb | meaning |\" table";
  std::set<std::string> registered;
  for (const auto* verb : engine::scenario::verbs())
    registered.insert(readmeRow(*verb));
  // Differences are gathered in both directions before anything is checked, so one failing run
  // lists each row to add and each to remove.
  std::ostringstream missing, stale;
  for (const std::string& row : registered)
    if (!readme.contains(row)) missing << row << '\n';
  for (const std::string& row : readme)
    if (!registered.contains(row)) stale << row << '\n';
  EXPECT_EQ(missing.str(), "") << "rows README.md's verb table needs (from the registered verbs)";
  EXPECT_EQ(stale.str(), "") << "rows of README.md's verb table that no registered verb gives";
}

TEST(VerbTable, HelpListsEveryVerbWithItsLine) {
  testsupport::ProcessResult help = testsupport::runGame({"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  // Fixes the layout as well as the words: usage indented by two spaces, help by six on the next
  // line.
  for (const auto* verb : engine::scenario::verbs())
    EXPECT_NE(help.out.find("  " + verb->usage + "\n      " + verb->help + "\n"), std::string::npos)
        << verb->name << " is missing from --help:\n"
        << help.out;
}

}  // namespace
