// SPDX-License-Identifier: Zlib
#include "tmux_pane.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs a shell command in a detached tmux session and observes it from outside, each step a
// separate tmux process that finds the server by the socket name Start makes. PaneRun wraps one
// run of the tested binary in a shell script and hands it to Start. Keys go in through Key;
// results come back as captured pane text and as files in work_. The script writes status last, so
// wait for it before reading the other files.
bool HaveTmux() { return !FindTool("tmux").empty(); }

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void TmuxPane::Start(const std::string& command, uint16_t columns, uint16_t rows, bool alternateScreen) {
  static int count = 0;
  socket_ = "textfx-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  // No status line, so that the pane is the whole window; no history to
  // keep of a picture drawn over and over.
  std::string config = "set -g status off\nset -g history-limit 0\n";
  if (!alternateScreen) config += "set -g alternate-screen off\n";
  config_.Write("tmux.conf", Bytes(config.begin(), config.end()));
  // tmux reads the -f file only when its server starts, which this command causes, so the file has
  // to be written first.
  Tmux({"-f", config_.File("tmux.conf"), "new-session", "-d", "-s", "run", "-x", std::to_string(columns), "-y",
        std::to_string(rows), command});
}

void TmuxPane::Stop() {
  // ~PaneRun stops the server while data_ and work_ still exist; ~TmuxPane then calls again and
  // finds the name empty.
  if (socket_.empty()) return;
  Tmux({"kill-server"});
  socket_.clear();
}

std::string TmuxPane::Tmux(const std::vector<std::string>& arguments) const {
  // Without TMUX, so that running the tests inside tmux changes nothing.
  std::vector<std::string> argv = {FindTool("env"), "-u", "TMUX", FindTool("tmux"), "-L", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, Child::Options{}, 20000).out;
}

void TmuxPane::Key(const std::string& name, bool literal) const {
  if (literal)
    Tmux({"send-keys", "-t", "run", "-l", name});
  else
    Tmux({"send-keys", "-t", "run", name});
  if (name == "Escape") SleepMilliseconds(150);
}

std::string TmuxPane::Capture() const { return Tmux({"capture-pane", "-p", "-e", "-N", "-t", "run"}); }
std::string TmuxPane::PlainCapture() const { return Tmux({"capture-pane", "-p", "-t", "run"}); }
std::string TmuxPane::Display(const std::string& format) const {
  return Trimmed(Tmux({"display", "-p", "-t", "run", format}));
}
std::string TmuxPane::Cursor() const { return Display("#{cursor_x},#{cursor_y}"); }

std::string TmuxPane::SettingsNow() const {
  return RunProgram({FindTool("stty"), "-g", "-F", Display("#{pane_tty}")}, Child::Options{}, 20000).out;
}

pid_t TmuxPane::Program(const std::string& name) const {
  const std::string shell = Display("#{pane_pid}");
  pid_t found = 0;
  WaitUntil([&] {
    // Each poll walks the process tree afresh from the shell, since the program may not have been
    // started at the last one.
    std::vector<std::string> pending = {shell};
    while (!pending.empty() && !found) {
      std::string pid = pending.back();
      pending.pop_back();
      // Linux cuts comm to 15 characters, so a longer name never matches.
      if (Trimmed(ReadFileText("/proc/" + pid + "/comm")) == name) found = atoi(pid.c_str());
      std::string children = ReadFileText("/proc/" + pid + "/task/" + pid + "/children");
      for (size_t at = 0; at < children.size();) {
        size_t end = children.find(' ', at);
        if (end == std::string::npos) end = children.size();
        if (end > at) pending.push_back(children.substr(at, end - at));
        at = end + 1;
      }
    }
    return found != 0;
  });
  return found;
}

PaneRun::PaneRun(const Options& options) {
  data_.WriteDemoFiles();
  if (options.prepare) options.prepare(data_);
  std::string capture = work_.File("capture");
  mkdir(capture.c_str(), 0700);
  std::string script = "cd " + ShellQuote(data_.path()) + "\n";
  script += "ulimit -c 0\n";
  script += "stty -g > " + ShellQuote(work_.File("before")) + "\n";
  // In a subshell, so that the shell itself keeps its stack.
  if (options.stackKilobytes) {
    script += "(ulimit -s ";
    script += std::to_string(options.stackKilobytes);
    script += "; ";
  }
  script += "env TEXTFX_PLATFORM=terminal TEXTFX_CAPTURE=" + ShellQuote(capture);
  // env lets a later assignment win, so an entry here can override TEXTFX_PLATFORM.
  for (const auto& [name, value] : options.environment) script += " " + name + "=" + ShellQuote(value);
  script += " " + ShellQuote(TEXTFX_BINARY);
  if (options.outputToFile) script += " > " + ShellQuote(work_.File("out"));
  if (options.stackKilobytes) script += ")";
  // Has to follow the run directly, as the next command replaces $?.
  script += "\ncode=$?\n";
  if (options.readLeftover)
    script += "LC_ALL=C.UTF-8 bash -c 'read -r -t 2 -n 1 key; printf %s \"$key\"' > " +
              ShellQuote(work_.File("leftover")) + "\n";
  script += "stty -g > " + ShellQuote(work_.File("after")) + "\n";
  script += "echo $code > " + ShellQuote(work_.File("status.new")) + "\n";
  // Exited only tests that the file exists, so the rename makes it appear with the number already
  // in it.
  script += "mv " + ShellQuote(work_.File("status.new")) + " " + ShellQuote(work_.File("status")) + "\n";
  if (options.interactive) {
    // In a subshell, so that a stop holds the whole list.
    std::string line = "(";
    // Typed as one line: "a\nb\n" becomes "(a; b; )".
    for (char c : script) line += c == '\n' ? std::string("; ") : std::string(1, c);
    line += ")";
    Start("env PS1='$ ' bash --norc --noprofile -i", options.columns, options.rows, options.alternateScreen);
    Key(line, true);
    Key("Enter");
    return;
  }
  // Keeps the pane open for captures after the run; the session would otherwise end with the
  // script.
  script += "exec sleep 600\n";
  work_.Write("run.sh", Bytes(script.begin(), script.end()));
  Start("sh " + ShellQuote(work_.File("run.sh")), options.columns, options.rows, options.alternateScreen);
}

bool PaneRun::WaitForScreen(int n) const {
  return WaitUntil([&] {
    Bytes png = ReadFileBytes(Screen(n));
    // A PNG ends with the IEND type and a 4-byte checksum, so a half-written file fails here.
    return png.size() > 12 && std::string(png.end() - 8, png.end() - 4) == "IEND";
  });
}

bool PaneRun::Exited() const { return access(work_.File("status").c_str(), F_OK) == 0; }

int PaneRun::WaitForStatus() const {
  if (!WaitUntil([&] { return Exited(); })) return -1;
  return atoi(ReadFileText(work_.File("status")).c_str());
}
