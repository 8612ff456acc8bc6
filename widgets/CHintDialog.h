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
// the dialog closes. It never covers a window shown full screen over its window (a video): it
// hides while one is there and shows again, placed anew, once it has gone. Its countdown runs on
// meanwhile. An answer to what the operator did in a video window is the exception: raised while
// a window is full screen over its window, it shows over that window, the video the operator is
// looking at, and goes with it.
class CHintDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // ANSWER_HINT and FILE_ANSWER_HINT: a plain notice, and one of a file written (a snapshot, a
    // recording ended), answering what the operator did in a video window.
    enum HintType { PLAIN_HINT = 0, FILE_HINT = 1, SILENCE_HINT = 2, ANSWER_HINT = 3, FILE_ANSWER_HINT = 4 };
    static constexpr int STAY_MS = 5000;
    static constexpr int CLOSE_MS = 6000;
    static constexpr int SLIDE_MS = 1000;
    static constexpr int FADE_MS = 1000;

    explicit CHintDialog(QWidget* parent);
    ~CHintDialog() override;

    // Fills the notice once: the text (already translated) and, by type, a button that opens the
    // folder of the file named by the text (1, 4), a "No longer remind" button (2) or none (0, 3).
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
    // A window shown full screen over the notice's window, null when none.
    QWidget* FullScreenOver() const;
    // Hides the notice while a window is full screen over its window, shows it again placed anew
    // once none is and its page shows.
    void FollowFullScreen();
    // Shows the notice again where it rests now, unless a full-screen window would hide it.
    void ShowAgain();
    // Places a shown notice anew when its window no longer holds its resting place.
    void KeepInsideOwner();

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
    // Hidden, or never shown, because a window was full screen over its window.
    bool m_hiddenForFullScreen = false;
    // Shows over a window full screen over its window when raised (ANSWER_HINT, FILE_ANSWER_HINT).
    bool m_answer = false;
    // A window was shown, hidden or changed its state: FollowFullScreen runs once events settle.
    bool m_fullScreenCheckQueued = false;
    // Where the notice comes to rest, global.
    QRect m_rest;
};

// The folder part of a file path shown by a file notice: everything before the later of its last
// "/" and last "\"; the whole text when it holds neither.
QString HintFolderOfPath(const QString& text);
