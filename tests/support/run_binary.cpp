/*
 * Starts a program as a child process, waits for it to end and returns its exit code with what it
 * wrote. Output goes to files in a temporary directory instead of pipes, so a child that writes a
 * lot cannot block on a full pipe while the parent waits. runGame only fills in the binary's path;
 * runProgram sets up the redirections, arguments and environment, spawns, waits and then reads the
 * files back.
 */
#include "tests/support/run_binary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rc-test-XXXXXX").string();
  // A throw here leaves the constructor, so the destructor does not run for a directory that was
  // never made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& content) const {
  std::filesystem::path file = path_ / name;
  // Lets name contain subfolders, such as a/b.txt.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

ProcessResult runGame(const std::vector<std::string>& args, const std::filesystem::path& workingDir,
                      const std::vector<std::string>& environment) {
  return runProgram(RC_BINARY, args, workingDir, environment);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDir,
                         const std::vector<std::string>& environment) {
  TempDir capture;
  std::filesystem::path outFile = capture.path() / "stdout";
  std::filesystem::path errFile = capture.path() / "stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // These pointers refer into the strings of argvText, which must be complete before the loop and
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : argvText)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
    envText.emplace_back(*e);
  for (const std::string& change : environment) {
    std::string name = change.substr(0, change.find('='));
    // Matching the name with its = spares longer names: changing PATH drops PATH=/bin but keeps
    // PATHS=x.
    std::erase_if(envText, [&](const std::string& e) { return e.starts_with(name + "="); });
    if (change.find('=') != std::string::npos) envText.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& e : envText)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  ProcessResult result;
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, and exitCode keeps its initial -1 in this case.
  if (spawned != 0) {
    result.err = "posix_spawn failed";
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit with 3 gives 3; a child killed by signal 9 gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(outFile);
  result.err = slurp(errFile);
  return result;
}

}  // namespace testsupport
