#pragma once

#include <atomic>

class QTreeWidgetItem;

// Every field of a device record except its reference count. Texts are zero-terminated UTF-8.
struct DEVICEFIELDS
{
    int ID = 0; // 0 until the data file allocates one
    char DevName[64] = {};
    char Adress[256] = {}; // IP address, host name, P2P id or cloud address, by bIp
    char UserName[64] = {};
    char PassWord[64] = {};  // plain in memory; enciphered only in data.xml
    char MAC[40] = {};       // MAC text, or the DDNS id for address kind 2
    int TotalChannel = 0;    // login reply word 0
    int AlarmChannel = 0;    // word 1
    int AlarmOutChannel = 0; // word 2
    int AnalogChannel = 0;   // word 3
    int DigitChannel = 0;    // word 4
    int TalkChannel = 0;     // word 5
    int ExtraChannel = 0;    // word 10
    int ReplyWord11 = 0;     // word 11
    int LoginHandle = 0;     // 0 = not logged in
    int SecondHandle = 0;
    int Port = 0;
    int OrgID = 0;
    QTreeWidgetItem* TreeItem = nullptr; // set by the organisation tree, never saved
    int DevType = 0;                     // 1 DVR, 2 IPC, 4 NVR ... (word 7)
    int DevFac = 0;                      // SDK factory id
    int bIp = 0;                         // address kind
    int ServiceFlag = 0;                 // word 8
    int DevClass = 0;                    // word 9
    int ResWidth = 0;
    int ResHeight = 0;
    int ConnState = 0; // 0 logged out, 1-10 login error classes, 11 logged in, 12 cloud online,
                       // 13 refused for counts the client cannot hold
};

// The device record. The store hands it out by pointer with one reference added; every holder
// gives its reference back with Release, and the last Release deletes the record, so a record
// removed from the store stays valid for those still holding it.
struct DEVICEINFO : DEVICEFIELDS
{
    std::atomic<int> RefCount{0};

    DEVICEINFO() = default;
    // A copy is a new record: it holds no references yet.
    DEVICEINFO(const DEVICEINFO& other);
    // Copies every field but the reference count, which stays the target's.
    DEVICEINFO& operator=(const DEVICEINFO& other);

    // Every field 0, the reference count included.
    void Clear();
    // Gives one reference back; deletes the record when none is left. Returns the new count.
    int Release();
};

// Address kinds (bIp) that the store and the login treat apart.
enum DeviceAddressKind {
    kAddressIp = 0,
    kAddressHostName = 1,
    kAddressDdns = 2,
    kAddressP2pV1 = 3,
    kAddressNyCloud = 5,
    kAddressDanaleCloud = 9,
    kAddressAliCloud = 16,
};

// Devices that a Danale or Ali cloud account brings in at run time.
bool IsCloudAddressKind(int bIp);

// Whether the device is offered for remote configuration: not a Danale cloud device, a device
// class of 0 or 5 from the login, and for P2P V1 a service flag of 1.
bool IsConfigurableDevice(const DEVICEFIELDS& device);
