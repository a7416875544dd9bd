// Runs a command of the host system (the Unix side under Wine) from a Windows program: a
// script runs it and leaves its exit code in a file of its own, which this process polls
// for, since it cannot wait for a host process directly.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "hostpath.h"

namespace limngr {

class HostCommand {
 public:
  HostCommand() = default;
  ~HostCommand();
  HostCommand(const HostCommand&) = delete;
  HostCommand& operator=(const HostCommand&) = delete;

  // Starts the shell command line in the background; false when it could not be started.
  bool Start(const std::string& command);
  // Waits for the command's end, calling tick every 50 ms with the milliseconds waited;
  // when tick answers false the command is killed. The command's exit code, or -1 when it
  // was stopped or could not be waited for (limitMs passed).
  int Wait(const std::function<bool(DWORD)>& tick, DWORD limitMs);

 private:
  void Kill();
  void Cleanup();
  std::string m_base;     // Windows path of the temporary name the files are made from
  std::string m_rcFile;   // where the exit code appears
  std::string m_pidFile;  // the command's process number
  std::string m_script;
};

}  // namespace limngr
