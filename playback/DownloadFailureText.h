#pragma once

// The text key that tells the operator why a download failed, for a DOWNLOAD_FAILURE of the
// playback module; an unknown reason gets the general download error.
const char* DownloadFailureKey(int reason);
