#pragma once

// One recording period of a day.
struct CXmlBackupPeriod
{
    // The period's number within its day, from 0; not stored in the file.
    int index = 0;
    int Status = 0;
    // Seconds since midnight.
    int StartTime = 0;
    int EndTime = 0;
    // Recording kind: 4 regular, 2 motion detection, 1 alarm.
    int type = 0;
};
