#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Finds the texts a page shows cut: a label, button, check box, radio button, tab, header
// section or spin-box text wider (or taller) than the box it is drawn in. Texts the code elides
// on purpose fit their box by then and are not reported. Run on the GUI thread, on a widget that
// is shown and laid out.
class ClippedTextCheck
{
public:
    // One line per clipped text: "<object path> "<text>" needs <w>x<h>, has <w>x<h>".
    static QStringList Find(const QWidget* page);
};
