#pragma once

// The sound formats of an FLV audio tag's first four bits that the relay carries.
constexpr int kFlvSoundFormatAlaw = 7;
constexpr int kFlvSoundFormatAac = 10;
// G.711 in FLV is 8 kHz whatever its flags say.
constexpr int kFlvAlawRate = 8000;

// The name of an FLV sound format, for telling the caller of one that is not played.
inline const char* FlvSoundFormatName(int format)
{
    switch (format) {
    case 0:
    case 3:
        return "linear PCM";
    case 1:
        return "ADPCM";
    case 2:
    case 14:
        return "MP3";
    case 4:
    case 5:
    case 6:
        return "Nellymoser";
    case 8:
        return "G.711 mu-law";
    case 11:
        return "Speex";
    default:
        return "an unknown format";
    }
}
