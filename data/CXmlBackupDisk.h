#pragma once

// A disk entry of the record plan, carried from file to file unchanged.
struct CXmlBackupDisk
{
    int Diskid = 0;
};
