#pragma once

#include <QString>

// What the ffmpeg programs, as an operator's outside player would, make of a media file:
// `ffprobe` names its container, first video codec and duration, and `ffmpeg -v error -i F -f null -`
// decodes it to the end. A file passes when both run clean: no error printed, exit code 0.
struct OutsidePlayerVerdict
{
    bool probed = false;    // ffprobe exited 0 without printing an error
    QString format;         // ffprobe's format_name, e.g. "h264", "avi", "mov,mp4,m4a,3gp,3g2,mj2"
    QString codec;          // the first video stream's codec_name, e.g. "h264", "hevc", "mjpeg"
    double duration_s = -1; // the container's duration; -1 when ffprobe gives none
    int width = 0;
    int height = 0;
    bool decoded = false;   // ffmpeg decoded every frame without an error
    QString errors;         // what either program printed as errors, for the failure message

    bool Accepted() const { return probed && decoded; }
    static OutsidePlayerVerdict Of(const QString& path);
};
