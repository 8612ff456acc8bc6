#pragma once

class CPlayWndInfo;
class QWidget;

// The live video of an e-map pop-up, shared by the map view and the pop-up's own menu. GUI thread.

// Posts the stop (152) of the record's live video and resets the record.
void StopEmapVideo(CPlayWndInfo& wnd);
// Binds the record to the pop-up, fills it for the camera and posts the open (160) with the
// record number `wndIndex`.
void OpenEmapVideo(CPlayWndInfo& wnd, int wndIndex, int deviceId, int channel);
