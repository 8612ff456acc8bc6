#pragma once

// One entry of the user list file.
struct USERLISTINFO
{
    // Zero-terminated, at most 255 bytes of UTF-8.
    char UserName[256] = {};
    int UserID = 0;
};
