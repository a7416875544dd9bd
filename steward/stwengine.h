// The engine, voice-engine and configuration-store calls the line steward makes, gathered in
// one object so that the connection, the call monitor and the status composer can be driven
// by a scripted engine in tests. CStewardEngine itself calls the real components.
#pragma once

#include <afx.h>
#include <windows.h>

#include <fapirec.h>
#include <voxrec.h>

// Starts a program with normal priority and the default start-up information without waiting
// for it: application is the program's path (null: the first word of commandLine), commandLine
// the whole command line (null: none). FALSE when the system refused.
BOOL StewardStartProcess(const char* application, const char* commandLine);

class CStewardEngine
{
public:
    virtual ~CStewardEngine() {}

    // vlfapi32
    virtual int32_t SetOptionBlock(uint32_t kind, const FAPI_OPTION_BLOCK* block);
    virtual int32_t SetInitBlock(const FAPI_INIT_BLOCK* block);
    virtual int32_t Open(const char* commandLine);
    virtual int32_t Close();
    virtual int32_t GetState();
    virtual int32_t GetStatus(FAPI_STATUS* status, uint32_t size);
    virtual int32_t CounterChanged(int32_t counter, uint32_t* stamp);
    virtual int32_t QueueLock(uint32_t access, int32_t queue, uint32_t* count);
    virtual int32_t QueueRead(uint32_t access, int32_t queue, int32_t index, void* buffer, uint32_t size);
    virtual int32_t QueueUnlock(uint32_t access, int32_t queue, uint32_t* count);
    virtual void Sleep(uint32_t milliseconds);
    // The voice capability flags (+4 of the capability block); 0 when unreadable.
    virtual uint32_t VoiceCapabilities();

    // VLVOX32: the voice status block and its change stamp.
    virtual int32_t VoxStatus(VOX_STATUS* status);
    virtual int32_t VoxStatusUpdated(uint32_t* stamp);

    // VLUTIL32: the settings counter.
    virtual int SettingsChanged(DWORD* stamp);

    // VLPCFG32
    virtual unsigned long Option(int id);
    virtual CString ConfigString(int id);
    virtual CString ProductString(int id);

    // Brings the distinctive-ring and caller-ID settings to the engine; 0 when that failed.
    virtual int UpdateDistinctiveRing(HWND owner);

    // The engine the programs use.
    static CStewardEngine& Default();
};
