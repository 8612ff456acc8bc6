#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Finds pictures the client names but a skin lacks. A missing picture shows as nothing at all (an
// empty button, an item without its icon), so it is easy to miss on a page that otherwise works.
class SkinPictureCheck
{
public:
    // Every picture named by a string literal in the program's sources (a skin-relative path such
    // as "/Common/view.png", a bare file name, or a pattern with %1-style arguments) and by a url()
    // of a skin's style sheets, looked up in both skins under the resources folder. A picture found
    // in the shared "Resources" folder serves both skins. One line per picture and skin lacking it.
    static QStringList FindMissing(const QString& sourceFolder, const QString& resourcesFolder);

    // The url()s of the style sheets in force on a shown page (the application's and each widget's
    // own), which the code may build at run time: one line per file that does not exist.
    static QStringList FindMissingOnPage(const QWidget* page);
};
