/*
 * Translates the device-information record of a login into the client's login record. Every number
 * is read with DeviceInfoValue at a fixed offset. The device type is derived in steps, first from
 * the class and then from the model text, so the order of the assignments matters.
 */
#include "LoginInfoMapping.h"

#include "NetSdkModule.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kNotReported = 255;

int DeviceTypeOfClass(int device_class)
{
    switch (device_class) {
    case 1:
        return 4; // NVR
    case 2:
        return 2; // IPC
    case 3:
        return 5; // HVR
    default:
        return 1; // DVR
    }
}

// The sum, held at the int range's ends: a device claiming absurd counts must not wrap them into
// plausible ones before the client sees them.
int SaturatedSum(int a, int b)
{
    // Added in 64 bits, so the largest int plus 1 stays the largest int and does not turn
    // negative.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int DeviceInfoValue(const unsigned char* device_info, int offset)
{
    // Copied bytewise because the offset need not be aligned. The record must hold four bytes from
    // the offset; nothing here checks that.
    int32_t value = 0;
    std::memcpy(&value, device_info + offset, sizeof(value));
    return value;
}

bool DeviceReportsNoChannels(const unsigned char* device_info)
{
    // An unreported count of 255 is not 0, so it does not count as having no channels.
    return DeviceInfoValue(device_info, NETSDK_INFO_ANALOG_CHANNELS) == 0 &&
           DeviceInfoValue(device_info, NETSDK_INFO_DIGITAL_CHANNELS) == 0;
}

void FillLoginInfo(const unsigned char* device_info, int connect_flag, DEVLOGININFO* info)
{
    // Only the low byte of the word: the caller's other three bytes stay as they were.
    if (connect_flag == NETSDK_FLAG_CONNECTED)
        reinterpret_cast<unsigned char*>(&info->nServiceFlag)[0] = 1;
    info->nDevType = -1;
    const int analog = DeviceInfoValue(device_info, NETSDK_INFO_ANALOG_CHANNELS);
    const int digital = DeviceInfoValue(device_info, NETSDK_INFO_DIGITAL_CHANNELS);
    // The analog count decides for both fields: 4 analog and 16 digital give a total of 20, while
    // an analog 255 leaves both untouched even if a digital count was reported.
    if (analog != kNotReported) {
        info->nTotalChannel = SaturatedSum(analog, digital);
        info->nDigitChannel = digital;
    }
    const int alarm_in = DeviceInfoValue(device_info, NETSDK_INFO_ALARM_INPUTS);
    if (alarm_in != kNotReported)
        info->nAlarmChannel = alarm_in;
    const int alarm_out = DeviceInfoValue(device_info, NETSDK_INFO_ALARM_OUTPUTS);
    if (alarm_out != kNotReported)
        info->nAlarmOutChannel = alarm_out;
    info->nAnalogChannel = DeviceInfoValue(device_info, NETSDK_INFO_ANALOG_AGAIN);
    info->nTalkChannel = DeviceInfoValue(device_info, NETSDK_INFO_TALK_CHANNELS);
    info->nExtraChannel = DeviceInfoValue(device_info, NETSDK_INFO_EXTRA_CHANNELS);
    info->nDevType = DeviceTypeOfClass(DeviceInfoValue(device_info, NETSDK_INFO_CLASS));
    // Must follow the plain analog assignment, which it replaces. It also runs before the model
    // check, so a class 1 device with "KQ" in its model keeps the digital count here but ends as
    // type 3.
    if (info->nDevType == 4)
        info->nAnalogChannel = digital;
    // The extra zero byte ends the text for the search below even when the model fills its whole
    // field.
    char model[NETSDK_INFO_MODEL_BYTES + 1] = {};
    std::memcpy(model, device_info + NETSDK_INFO_MODEL, NETSDK_INFO_MODEL_BYTES);
    if (std::strstr(model, "KQ"))
        info->nDevType = 3;
    info->nDevClass = DeviceInfoValue(device_info, NETSDK_INFO_LOGIN_CLASS);
    info->nReplyWord11 = DeviceInfoValue(device_info, NETSDK_INFO_REPLY_WORD);
}
