/*
 * Keeps one process-wide list that Add appends to and that Entries copies and sorts, leaving the
 * stored order alone.
 */
#include "PageGalleryRegistry.h"

#include <algorithm>

namespace {

// A function-local list: registrations run during static initialisation, in no set order.
std::vector<PageGalleryEntry>& List()
{
    static std::vector<PageGalleryEntry> entries;
    return entries;
}

} // namespace

bool PageGalleryRegistry::Add(const char* name, QSize size, bool needsSimulator, PageGalleryFactory make)
{
    List().push_back(PageGalleryEntry{QString::fromUtf8(name), size, needsSimulator, make});
    // Always true: the value gives REGISTER_GALLERY_PAGE a static to initialise, which is what
    // makes the call run.
    return true;
}

std::vector<PageGalleryEntry> PageGalleryRegistry::Entries()
{
    std::vector<PageGalleryEntry> entries = List();
    std::sort(entries.begin(), entries.end(),
              [](const PageGalleryEntry& a, const PageGalleryEntry& b) { return a.name < b.name; });
    return entries;
}
