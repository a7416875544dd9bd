// The line simulator's side of the fax/telephony engine stand-in: what linesim.exe (and the
// tests) use to drive the simulated line. Exported by name from vlfapi32.dll.
#pragma once

#include "engdefs.h"

#ifdef __cplusplus
extern "C" {
#endif

// Call log file for every engine call of every process; null or "" turns it off.
VLFAPI_DECL int32_t ENGAPI SimSetLog(const char* path);
// Outcome of the next outgoing call: 0 success, 1 busy, 2 no answer, 3 error, 4 no dial tone;
// -1 clears the script. Outcomes are used in the order they were given.
VLFAPI_DECL int32_t ENGAPI SimPushOutcome(int32_t outcome);
// Makes FapiGetState answer state (forced nonzero), or the engine's own state (forced 0).
VLFAPI_DECL int32_t ENGAPI SimSetState(int32_t forced, int32_t state);
// Rings the line: status activity 20 with the caller's name and number and the ring pattern
// (1-4) for rings x msPerRing milliseconds, then idle again. Returns when the ringing ended.
VLFAPI_DECL int32_t ENGAPI SimRing(const char* name, const char* number, int32_t pattern, uint32_t rings,
                                   uint32_t msPerRing);
// Delivers a received item into the store: kind 0 fax (source: a fax document, its page files
// beside it), 7 data file, 8 voice message (a WAV file), 9 call without message (no source).
// The item's files are copied into the received-items folder under a new base name and a new
// FAPI_MESSAGE_ENTRY is appended to queue 1. Returns the new entry id, or a negative error.
VLFAPI_DECL int32_t ENGAPI SimDeliver(int32_t kind, const char* source, uint32_t mailbox, const char* name,
                                      const char* number, const char* remoteId, int32_t result);
// Raises voice events (VapiTestEvents sees them while they are enabled).
VLFAPI_DECL int32_t ENGAPI SimRaiseEvents(uint32_t mask);
// A remote machine polls this one: the documents of the polling task (event type 3) go out on
// the line as one call (a folder of the outgoing calls, number "POLLED"). The number of
// documents, or -27 when there is nothing to poll.
VLFAPI_DECL int32_t ENGAPI SimServePoll(void);
// on != 0: the worker keeps each status of a call (each step of dialling, connecting and
// sending), and SimRing each ring, until a program has read it with FapiGetStatus, so a
// watcher sees every step however loaded the machine is; 0: steps last their configured
// time only.
VLFAPI_DECL int32_t ENGAPI SimHoldSteps(int32_t on);
// Scripts the simulated modem for every process (what SIM_MODEM_..., value):
//   SIM_MODEM_RESET          the factory modem again (value ignored)
//   SIM_MODEM_DEVICES        line devices offered, 1 to 3: "Vellora Sim Voice Modem",
//                            "Vellora Sim Fax Modem" (fax classes only), "Vellora Sim Data Modem"
//   SIM_MODEM_PROBE_RESULT   what FapiProbeModem answers after its progress (0 success)
//   SIM_MODEM_PROBE_HOLD     nonzero: the probe's progress stays at 50 % until its callback
//                            stops it or the hold is lifted (at most a minute), so a test
//                            sees the probe running and can cancel it at leisure
//   SIM_MODEM_PROBE_CLASSES  the fax-class and voice-type bits (+1089) every probe reports
//   SIM_MODEM_PLAY_FORMATS   the number of play formats the voice line offers (0 to 4)
//   SIM_MODEM_PLAY_DEVICES   the voice devices that report they can play, bit n for device
//                            code n (VOICE_DEV_...); 0: none, neither handset, line nor
//                            speaker (the factory modem's devices all can)
enum : int32_t {
    SIM_MODEM_RESET = 0,
    SIM_MODEM_DEVICES = 1,
    SIM_MODEM_PROBE_RESULT = 2,
    SIM_MODEM_PROBE_HOLD = 3,
    SIM_MODEM_PROBE_CLASSES = 4,
    SIM_MODEM_PLAY_FORMATS = 5,
    SIM_MODEM_PLAY_DEVICES = 6,
};
VLFAPI_DECL int32_t ENGAPI SimSetModem(int32_t what, uint32_t value);
// How many passes over the scheduled queue the worker of the process that opened the engine
// has finished (each pass sends every due task once, or finds none it may send): a program
// that changed what the worker should do waits for two more passes to know it was seen.
VLFAPI_DECL int32_t ENGAPI SimWorkerPasses(void);
// Folder (with a trailing backslash) into buffer: 0 the line's outgoing calls, 1 received
// items, 2 the spool folder, 3 the documents the remote machine offers when it is polled.
VLFAPI_DECL int32_t ENGAPI SimGetFolder(int32_t which, char* buffer, uint32_t size);

#ifdef __cplusplus
}
#endif
