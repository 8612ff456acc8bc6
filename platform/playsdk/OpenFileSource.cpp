/*
 * Picks the reader for a file by its content and returns it already opened.
 */
#include "OpenFileSource.h"

#include "CMediaFile.h"
#include "COwnStreamFile.h"

std::unique_ptr<IFileSource> OpenFileSource(const std::string& path)
{
    // A recognised file that fails to open is not tried with CMediaFile.
    if (COwnStreamFile::Recognises(path)) {
        auto own = std::make_unique<COwnStreamFile>();
        if (own->Open(path))
            return own;
        return nullptr;
    }
    auto media = std::make_unique<CMediaFile>();
    if (media->Open(path))
        return media;
    return nullptr;
}
