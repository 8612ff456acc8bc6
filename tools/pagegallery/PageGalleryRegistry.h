#pragma once

#include <QSize>
#include <QString>

#include <vector>

class PageGalleryHost;
class QWidget;

// Builds one page or dialog for the gallery. The widget returned is the gallery's to delete,
// except the host's main window, which it may return as it stands.
using PageGalleryFactory = QWidget* (*)(PageGalleryHost& host);

struct PageGalleryEntry
{
    // The picture's file name without ".png".
    QString name;
    // The size the widget is given before it is drawn; an empty size keeps the widget's own.
    QSize size;
    // The demo devices run on the simulator and are logged in before the entry is built.
    bool needsSimulator = false;
    PageGalleryFactory make = nullptr;
};

// Every page and dialog the gallery draws. Entries register themselves while the program's
// static objects are built, one line each (REGISTER_GALLERY_PAGE) in a file of their area under
// tools/pagegallery/entries/.
class PageGalleryRegistry
{
public:
    static bool Add(const char* name, QSize size, bool needsSimulator, PageGalleryFactory make);
    // Sorted by name, so every run draws in the same order.
    static std::vector<PageGalleryEntry> Entries();
};

#define PAGE_GALLERY_JOIN2(a, b) a##b
#define PAGE_GALLERY_JOIN(a, b) PAGE_GALLERY_JOIN2(a, b)
// REGISTER_GALLERY_PAGE("emap_view", QSize(1024, 768), true, [](PageGalleryHost& host) -> QWidget* { ... });
#define REGISTER_GALLERY_PAGE(name, size, needsSimulator, factory)                                                     \
    static const bool PAGE_GALLERY_JOIN(g_galleryEntry, __COUNTER__) =                                                 \
        PageGalleryRegistry::Add(name, size, needsSimulator, factory)
