// The device lists of the greeting page: which audio device plays greetings and which records
// them. A list offers, in a fixed order, only the devices that can both play and record (a
// greeting recorded on one must play on the other), and remembers the device choice of each row.
#pragma once

#include <afxwin.h>

#include <stdint.h>

#include "audiomgr.h"

// Device choices as they are stored ("PlayDevice", "RecordDevice") and listed.
enum {
    GREET_DEVICE_HANDSET = 0,
    GREET_DEVICE_MODEM = 1,
    GREET_DEVICE_SOUND_CARD = 2,
    GREET_DEVICE_PHONE_LINE = 3,
    GREET_DEVICE_CHOICES = 4,
};

class CAudioDeviceCombo : public CComboBox
{
public:
    CAudioDeviceCombo();

    // The audio manager's device type of a choice (-1 for none).
    static int DeviceType(int choice);

    // Whether the device of the choice is offered: it says it can play and it can record.
    BOOL IsAvailable(int choice);
    // Lists the available choices in the order 0 to 3.
    virtual void Fill() = 0;
    // The choice of the selected row; -1 when nothing (or no listed row) is selected.
    int GetSelectedChoice() const;
    // Selects the choice's row and returns the choice; when it is not listed, selects the
    // first row and returns its choice, or selects nothing and returns -1 for an empty list.
    int SelectChoice(int choice);

protected:
    // One capability question of the device's type (the manager's answer: 1 answered).
    virtual int QueryCapability(int type, unsigned int capability, int* out);
    // Fills the list with these names of the four choices (string ids, in choice order).
    void FillWith(const UINT (&names)[GREET_DEVICE_CHOICES]);

    CAudioAPIManager m_audio;
    int32_t m_nRows;
    int32_t m_choices[GREET_DEVICE_CHOICES];
};

class CPlayDeviceCombo : public CAudioDeviceCombo
{
public:
    void Fill() override;
    // Selects the stored choice when it is listed and its device can play, else the first
    // listed that can: the sound card plays only on a machine with a wave output device, as
    // for the inbox's Play To. Returns the choice selected, as SelectChoice does (which also
    // serves when none can play).
    int SelectPlayable(int stored);

private:
    BOOL IsListed(int choice) const;
};

class CRecordDeviceCombo : public CAudioDeviceCombo
{
public:
    void Fill() override;
};
