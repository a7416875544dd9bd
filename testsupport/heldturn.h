// Holds the fax printer's turn (the machine-wide mutex that every print onto the fax printer
// and every submission's build takes) on a thread of its own, as another program's print
// would, from construction until Release or the object's end.
#pragma once

#include <windows.h>

#include <thread>

namespace vltest {

class HeldPrinterTurn {
public:
    // Returns once the turn is held.
    HeldPrinterTurn()
        : held_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          thread_([this] {
              HANDLE turn = CreateMutexA(nullptr, TRUE, "VelloraFaxPrinterTurn");
              SetEvent(held_);
              WaitForSingleObject(release_, INFINITE);
              if (turn != nullptr) {
                  ReleaseMutex(turn);
                  CloseHandle(turn);
              }
          })
    {
        WaitForSingleObject(held_, INFINITE);
    }
    ~HeldPrinterTurn()
    {
        Release();
        thread_.join();
        CloseHandle(held_);
        CloseHandle(release_);
    }
    HeldPrinterTurn(const HeldPrinterTurn&) = delete;
    HeldPrinterTurn& operator=(const HeldPrinterTurn&) = delete;

    // Lets the turn go (from any thread; the holder's thread releases it).
    void Release() { SetEvent(release_); }

private:
    HANDLE held_, release_;
    std::thread thread_;
};

}  // namespace vltest
