#pragma once

#include "CTitleDialog.h"

#include <QPointer>
#include <QRect>
#include <QString>

class CGlobalContext;
class QPropertyAnimation;
class QTimer;
class QVBoxLayout;

// A short-lived notice that slides up into the bottom-right of its window, where it covers none
// of the window's controls nor the dialogs open over it (HintPlacement), fades after 5 s and
// deletes itself at 6 s. The caller creates it with new, calls SetHint and ShowHint and never
// deletes it. A notice belongs to the page or dialog that raised it: it hides while that page is
// not shown (another tab, the window minimised), shows again, placed anew, when the page comes
// back, and goes with the page; raised from a dialog, it rests inside the dialog and goes when
// the dialog closes.
class CHintDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum HintType { PLAIN_HINT = 0, FILE_HINT = 1, SILENCE_HINT = 2 };
    static constexpr int STAY_MS = 5000;
    static constexpr int CLOSE_MS = 6000;
    static constexpr int SLIDE_MS = 1000;
    static constexpr int FADE_MS = 1000;

    explicit CHintDialog(QWidget* parent);
    ~CHintDialog() override;

    // Fills the notice once: the text (already translated) and, by type, a button that opens the
    // folder of the file named by the text (1) or a "No longer remind" button (2).
    void SetHint(QString text, int type);
    // GUI thread. Called before ShowHint by a window that raises a notice for one of its pages;
    // without it a notice belongs to its parent, a page or a dialog.
    void BelongTo(QWidget* page);
    // GUI thread.
    void ShowHint();

signals:
    void sig_hintbutton_click();

private slots:
    void myStay();
    void myClose();
    void filebutton_click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void BuildForm(QWidget* centralWidget);
    void RestartCountdown();
    // The window the notice shows in: its page's, else its parent's; null when none is open.
    const QWidget* Owner() const;
    // Where the notice rests now, global, and the place it rises from.
    QRect RestingPlace(int* startY) const;

    CGlobalContext* m_context = nullptr;
    QTimer* m_stayTimer = nullptr;
    QTimer* m_closeTimer = nullptr;
    QPropertyAnimation* m_fadeAnimation = nullptr;
    QPropertyAnimation* m_slideAnimation = nullptr;
    QVBoxLayout* m_hintLayout = nullptr;
    QString m_folder;
    QPointer<QWidget> m_page;
    // Hidden because its page was, so shown again with it.
    bool m_hiddenWithPage = false;
    // Where the notice comes to rest, global.
    QRect m_rest;
};

// The folder part of a file path shown by a file notice: everything before the later of its last
// "/" and last "\"; the whole text when it holds neither.
QString HintFolderOfPath(const QString& text);
