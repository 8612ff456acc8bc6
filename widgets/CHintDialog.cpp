#include "CHintDialog.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "HintPlacement.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

const char* const DARK_FRAME_SHEET = "QFrame{background:#000000;}";
const char* const DARK_TEXT_SHEET =
    "QPushButton{padding-left:10px;text-align: left;background:#000000;border-image: "
    "url();background:#000000;border:0px;}"
    "QPushButton:hover{border-image: url();color:#ffffff;}QPushButton:pressed{border-image: url();color:#ffffff;}"
    "QPushButton:disabled{border-image: url();}";
const char* const LIGHT_FRAME_SHEET = "QFrame{background:transparent;border:1px solid #898989;border-radius:2px;}";
const char* const LIGHT_TEXT_SHEET =
    "QPushButton{padding-left:10px;text-align: left;border-image: url();border:0px solid ;}"
    "QPushButton:hover{border-image: url();color:#000000;}QPushButton:pressed{border-image: url();color:#000000;}"
    "QPushButton:disabled{border-image: url();}";
// The notice rests on the screen edge, so the light skin squares its rounded corners.
const char* const SQUARE_CORNERS_SHEET =
    "QFrame#background{border-bottom-left-radius:0px; border-bottom-right-radius:0px;}"
    "QFrame#titlebar{border-top-left-radius:0px; border-top-right-radius:0px;}";

// Calls back whenever a window of the program is shown, hidden, resized or changes its state (goes
// full screen, say), but the window that owns the watch.
class WindowWatch : public QObject
{
public:
    WindowWatch(QWidget* owner, std::function<void()> changed)
        : QObject(owner)
        , m_owner(owner)
        , m_changed(std::move(changed))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::Hide ||
             type == QEvent::Resize) &&
            watched != m_owner && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            m_changed();
        return false;
    }

private:
    QWidget* m_owner = nullptr;
    std::function<void()> m_changed;
};

// Whether `window` lies beneath `owner`: the window of one of its parents.
bool HangsOn(const QWidget* owner, const QWidget* window)
{
    for (const QWidget* up = owner->parentWidget(); up; up = up->parentWidget()) {
        if (up->window() == window)
            return true;
    }
    return false;
}

} // namespace

QString HintFolderOfPath(const QString& text)
{
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    const int backslash = text.lastIndexOf(QLatin1Char('\\'));
    return text.left(slash > backslash ? slash : backslash);
}

CHintDialog::CHintDialog(QWidget* parent)
    : CTitleDialog(parent, false)
    , m_context(CGlobalContext::GetInstance())
{
    BuildForm(AddContentForm(QStringLiteral("CHintDialogClass"), QSize(400, 300)));
    SetTitle(TranslateKey("MyCtrl.Hint"));
    SetTitleAlignLeft();

    m_stayTimer = new QTimer(this);
    connect(m_stayTimer, &QTimer::timeout, this, &CHintDialog::myStay);
    m_closeTimer = new QTimer(this);
    connect(m_closeTimer, &QTimer::timeout, this, &CHintDialog::myClose);
    m_fadeAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    m_fadeAnimation->setObjectName(QStringLiteral("fade"));
    m_slideAnimation = new QPropertyAnimation(this, "geometry", this);
    m_slideAnimation->setObjectName(QStringLiteral("slide"));
    // A notice that is never shown still goes away.
    m_stayTimer->start(STAY_MS);
    m_closeTimer->start(CLOSE_MS);
    // Checked once the window's change has settled: a grid leaving full screen is hidden as a
    // window before it shows again inside its page.
    new WindowWatch(this, [this] {
        if (m_fullScreenCheckQueued)
            return;
        m_fullScreenCheckQueued = true;
        QTimer::singleShot(0, this, &CHintDialog::FollowFullScreen);
    });
}

CHintDialog::~CHintDialog()
{
    // Stopped and gone while the notice they animate is still whole.
    delete m_stayTimer;
    m_stayTimer = nullptr;
    delete m_closeTimer;
    m_closeTimer = nullptr;
    delete m_fadeAnimation;
    m_fadeAnimation = nullptr;
    delete m_slideAnimation;
    m_slideAnimation = nullptr;
}

void CHintDialog::BuildForm(QWidget* centralWidget)
{
    auto* horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(9, 9, 9, 9);

    auto* hintFrame = new QFrame(centralWidget);
    hintFrame->setObjectName(QStringLiteral("Hintframe"));
    hintFrame->setFrameShape(QFrame::StyledPanel);
    hintFrame->setFrameShadow(QFrame::Raised);
    horizontalLayout->addWidget(hintFrame);

    m_hintLayout = new QVBoxLayout(hintFrame);
    m_hintLayout->setContentsMargins(0, 0, 0, 0);
}

void CHintDialog::SetHint(QString text, int type)
{
    m_answer = type == ANSWER_HINT || type == FILE_ANSWER_HINT;
    QWidget* hintFrame = m_hintLayout->parentWidget();
    auto* frame = new QFrame(hintFrame);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(6);

    auto* textButton = new QPushButton(hintFrame);
    textButton->setText(text);
    textButton->setToolTip(text);
    textButton->setMinimumSize(0, 23);
    const bool darkSkin = m_context->m_nStyle == 1;
    frame->setStyleSheet(QLatin1String(darkSkin ? DARK_FRAME_SHEET : LIGHT_FRAME_SHEET));
    textButton->setStyleSheet(QLatin1String(darkSkin ? DARK_TEXT_SHEET : LIGHT_TEXT_SHEET));
    textButton->setIcon(
        m_context->GetVSlicePixmap(m_context->m_strSkinPath + QStringLiteral("/TabImages/TextTip.png"), 3, 0));
    frameLayout->addWidget(textButton);

    if (type == FILE_HINT || type == FILE_ANSWER_HINT) {
        auto* fileButton = new QPushButton(frame);
        fileButton->setObjectName(QStringLiteral("filebutton"));
        fileButton->setMinimumSize(23, 23);
        fileButton->setStyleSheet(QStringLiteral("border-image: url(") + m_context->m_strSkinPath +
                                  QStringLiteral("/Dialog/file.png);border: 0px solid;padding:0px"));
        connect(fileButton, &QPushButton::clicked, this, &CHintDialog::filebutton_click);
        frameLayout->addWidget(fileButton);
        m_folder = HintFolderOfPath(text);
    } else if (type == SILENCE_HINT) {
        auto* silenceButton = new QPushButton(frame);
        silenceButton->setObjectName(QStringLiteral("silencebutton"));
        silenceButton->setMinimumSize(0, 23);
        silenceButton->setText(TranslateKey("No longer remind"));
        connect(silenceButton, &QPushButton::clicked, this, &CHintDialog::sig_hintbutton_click);
        connect(silenceButton, &QPushButton::clicked, this, &CHintDialog::slot_Closewindow);
        // Hovering the button stopped the countdown, so the hidden notice deletes itself here.
        connect(silenceButton, &QPushButton::clicked, this, &QObject::deleteLater);
        frameLayout->addWidget(silenceButton);
    }

    m_hintLayout->addWidget(frame);
    m_hintLayout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void CHintDialog::BelongTo(QWidget* page)
{
    if (m_page)
        m_page->removeEventFilter(this);
    m_page = page;
    if (!page)
        return;
    page->installEventFilter(this);
    if (page != parentWidget())
        connect(page, &QObject::destroyed, this, &QObject::deleteLater);
}

void CHintDialog::ShowHint()
{
    qDebug() << "hint show";
    // Raised from a page or a dialog, the notice stays with it.
    if (!m_page && parentWidget())
        BelongTo(parentWidget());
    RestartCountdown();
    QWidget* const over = FullScreenOver();
    if (over && !m_answer) {
        m_hiddenForFullScreen = true;
        return;
    }
    // Waiting under the video the operator acted in, it would run out unseen.
    if (over)
        BelongTo(over);
    show();
    if (over)
        raise();

    if (!Owner() && m_context->m_nStyle == 2)
        setStyleSheet(DialogStyleSheet() + QLatin1String(SQUARE_CORNERS_SHEET));
    int startY = 0;
    const QRect rest = RestingPlace(&startY);
    m_rest = rest;
    m_slideAnimation->setDuration(SLIDE_MS);
    m_slideAnimation->setStartValue(QRect(rest.x(), startY, rest.width(), rest.height()));
    m_slideAnimation->setEndValue(rest);
    m_slideAnimation->start();
}

const QWidget* CHintDialog::Owner() const
{
    return m_page ? m_page->window() : HintPlacement::OwnerWindow(parentWidget(), this);
}

QRect CHintDialog::RestingPlace(int* startY) const
{
    // Inside the window the notice belongs to, over none of its controls, where it appears in
    // place: rising from the window's edge it would pass over the controls below it. On the
    // screen's corner, rising from its edge, only when no window is there.
    if (const QWidget* owner = Owner()) {
        QVector<QRect> taken;
        QVector<QRect> covering;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == this || other == owner || !other->isVisible())
                continue;
            // Notices shown together stack: each avoids the places the others rest at.
            if (const auto* notice = qobject_cast<const CHintDialog*>(other)) {
                taken.append(notice->m_rest);
                continue;
            }
            // A dialog opened with or after the notice would hide it: it keeps out from under the
            // whole dialog, not only its controls. The windows the owner hangs on lie beneath it.
            if (qobject_cast<const QDialog*>(other) && !HangsOn(owner, other))
                covering.append(other->frameGeometry());
        }
        const QRect rest = HintPlacement::FreeRect(owner, size(), taken, this, covering);
        *startY = rest.y();
        return rest;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool overTaskBar = m_context->m_bMaxtype && m_context->m_bMainWndMaximised;
    const QRect area = overTaskBar ? screen->geometry() : screen->availableGeometry();
    *startY = area.bottom();
    return QRect(area.right() - width(), area.bottom() - height(), width(), height());
}

bool CHintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page) {
        if (event->type() == QEvent::Hide && m_page->isWindow() && !event->spontaneous()) {
            // A dialog closed takes its notices with it; one minimised hides them till it is back.
            m_slideAnimation->stop();
            myClose();
        } else if (event->type() == QEvent::Hide && isVisible()) {
            m_hiddenWithPage = true;
            m_slideAnimation->stop();
            hide();
        } else if (event->type() == QEvent::Show && m_hiddenWithPage) {
            m_hiddenWithPage = false;
            ShowAgain();
        }
    }
    return CTitleDialog::eventFilter(watched, event);
}

QWidget* CHintDialog::FullScreenOver() const
{
    const QWidget* owner = Owner();
    if (!owner)
        return nullptr;
    const QRect inner(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == this || other == owner || !other->isVisible() || !other->frameGeometry().intersects(inner))
            continue;
        // Without a window manager to keep the full-screen state, a video shown full screen is a
        // window of a page covering its whole screen. The main and tear-off windows, maximised
        // over the whole screen, are windows of no page.
        const QScreen* screen = other->screen();
        const bool coversScreen =
            other->parentWidget() && screen && other->frameGeometry().contains(screen->geometry());
        if (other->isFullScreen() || coversScreen)
            return other;
    }
    return nullptr;
}

void CHintDialog::FollowFullScreen()
{
    m_fullScreenCheckQueued = false;
    if (FullScreenOver()) {
        if (isVisible()) {
            m_hiddenForFullScreen = true;
            m_slideAnimation->stop();
            hide();
        }
        return;
    }
    if (!m_hiddenForFullScreen) {
        KeepInsideOwner();
        return;
    }
    m_hiddenForFullScreen = false;
    // Its page went meanwhile: it comes back with the page.
    if (m_page && !m_page->isVisible()) {
        m_hiddenWithPage = true;
        return;
    }
    ShowAgain();
}

void CHintDialog::ShowAgain()
{
    if (FullScreenOver()) {
        m_hiddenForFullScreen = true;
        return;
    }
    // Never shown yet, it takes its size from its content as a first show does.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    // The page may come back in another window, or its window with other controls.
    int startY = 0;
    m_rest = RestingPlace(&startY);
    setGeometry(m_rest);
    show();
}

void CHintDialog::KeepInsideOwner()
{
    const QWidget* owner = Owner();
    if (!owner || !isVisible())
        return;
    const QRect inner(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    if (inner.contains(m_rest))
        return;
    // Its window was restored or shrunk under it: it rests inside the window again at once.
    m_slideAnimation->stop();
    int startY = 0;
    m_rest = RestingPlace(&startY);
    setGeometry(m_rest);
}

void CHintDialog::RestartCountdown()
{
    m_stayTimer->start(STAY_MS);
    m_closeTimer->start(CLOSE_MS);
}

void CHintDialog::myStay()
{
    m_fadeAnimation->setDuration(FADE_MS);
    m_fadeAnimation->setStartValue(1.0);
    m_fadeAnimation->setEndValue(0.0);
    m_fadeAnimation->start();
}

void CHintDialog::myClose()
{
    close();
    deleteLater();
}

void CHintDialog::filebutton_click()
{
    // The notice stays; the folder opens in the desktop's file browser.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(m_folder)));
}

void CHintDialog::enterEvent(QEnterEvent* event)
{
    m_stayTimer->stop();
    m_closeTimer->stop();
    m_fadeAnimation->stop();
    setWindowOpacity(1.0);
    CTitleDialog::enterEvent(event);
}

void CHintDialog::leaveEvent(QEvent* event)
{
    RestartCountdown();
    CTitleDialog::leaveEvent(event);
}
