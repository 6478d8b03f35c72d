// SPDX-License-Identifier: Zlib
#pragma once

// The program in a real terminal: a pane of a tmux server of its own, keys
// sent with send-keys and the pane read back with capture-pane.

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "fixtures.h"

bool HaveTmux();
// text in single quotes, for sh.
std::string ShellQuote(const std::string& text);
// text without the line ends at its end.
std::string Trimmed(std::string text);

// One session, "run", whose pane runs a shell command, on a server of its
// own (a socket named after the process), so that tests running side by
// side, or inside tmux, never meet. The server ends with the object.
class TmuxPane {
 public:
  TmuxPane(const std::string& command, uint16_t columns, uint16_t rows) {
    Start(command, columns, rows);
  }
  ~TmuxPane() { Stop(); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // One tmux command on this server; what it printed.
  std::string Tmux(const std::vector<std::string>& arguments) const;
  // One key per call; after Esc, a pause longer than the program's Esc
  // timeout, so the next key is not read as part of a sequence.
  void Key(const std::string& name, bool literal = false) const;
  // The pane's text, with its colours as escape sequences.
  std::string Capture() const;
  std::string PlainCapture() const;
  // "x,y".
  std::string Cursor() const;
  // The pane's terminal's settings now, as stty -g gives them.
  std::string SettingsNow() const;
  // The program: the descendant of the pane's shell (or the shell itself)
  // named name, waited for; 0 when there is none.
  pid_t Program(const std::string& name = "textfx") const;
  // A tmux format's value for the pane ("#{pane_pid}").
  std::string Display(const std::string& format) const;

 protected:
  // For a pane whose command needs files made first.
  TmuxPane() = default;
  void Start(const std::string& command, uint16_t columns, uint16_t rows, bool alternateScreen = true);
  void Stop();

 private:
  ScratchFolder config_;
  std::string socket_;
};

// One run of the textfx program in a pane, with the terminal's settings
// saved before and after it, and its exit status.
class PaneRun : public TmuxPane {
 public:
  struct Options {
    uint16_t columns = 320;
    uint16_t rows = 100;
    Environment environment;
    // Changes the data folder, which holds the demo files, before the run.
    void (*prepare)(const ScratchFolder& data) = nullptr;
    // After the run, the pane's shell reads one key: what the run left.
    bool readLeftover = false;
    // The run is typed into an interactive bash, a job of its own, where a
    // stop is a real stop (a script's process group is orphaned).
    bool interactive = false;
    // Standard output to a file (Output()) instead of the pane.
    bool outputToFile = false;
    // The run's stack limit in KB (ulimit -s); 0 leaves it as it is.
    unsigned stackKilobytes = 0;
    // Off: the pane ignores the switch to the alternate screen, as GNU
    // screen does as it starts and as the Linux console does.
    bool alternateScreen = true;
  };
  explicit PaneRun(const Options& options);
  ~PaneRun() { Stop(); }

  std::string Screen(int n) const { return work_.File("capture/screen-" + std::to_string(n) + ".png"); }
  // screen-n.png is written in full before the picture goes to the pane.
  bool WaitForScreen(int n) const;
  bool Exited() const;
  // The exit status, or -1 when the run did not end in time.
  int WaitForStatus() const;

  std::string Before() const { return ReadFileText(work_.File("before")); }
  std::string After() const { return ReadFileText(work_.File("after")); }
  std::string Leftover() const { return ReadFileText(work_.File("leftover")); }
  std::string Output() const { return ReadFileText(work_.File("out")); }

 private:
  ScratchFolder data_;
  ScratchFolder work_;
};
