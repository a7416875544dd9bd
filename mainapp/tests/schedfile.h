// The engine's file of the scheduled queue (SCHD.LOG in its spool folder), read whole when
// made, for the tests that damage the file and put it back.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "simapi.h"

namespace maintest {

class ScheduledQueueFile {
 public:
  ScheduledQueueFile() {
    char spool[MAX_PATH] = {};
    if (SimGetFolder(2, spool, sizeof spool) == 0) path_ = std::string(spool) + "SCHD.LOG";
    whole_ = Read();
  }
  bool Found() const { return !path_.empty(); }
  // The file as it was when this was made.
  const std::string& Whole() const { return whole_; }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  std::string path_, whole_;
};

}  // namespace maintest
