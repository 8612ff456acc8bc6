#include "CPageTabBar.h"

#include "CGlobalContext.h"
#include "PageKinds.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int kTabWidth = 100;
constexpr int kPictureTabWidth = 100;
constexpr int kPictureTabHeight = 64;
constexpr int kCloseButtonTop = 5;
constexpr int kPreviewBox = 300;
const QColor kCurrentTabText(58, 78, 173);
constexpr int kWhiteSkin = 2;

bool IsOutsideVertically(const QPoint& pos, int height)
{
    return pos.y() > height || pos.y() < 0;
}

} // namespace

CPageTabBar::CPageTabBar(QWidget* parent, const QString& previewStyleSheet)
    : QTabBar(parent)
{
    setIconSize(QSize(kPictureTabWidth, kPictureTabHeight));
    m_pPreview = new QWidget(nullptr, Qt::FramelessWindowHint);
    m_pPreview->setObjectName(QStringLiteral("tabDragPreview"));
    m_pPreview->setStyleSheet(previewStyleSheet);
    auto* layout = new QGridLayout(m_pPreview);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pPreviewLabel = new QLabel(m_pPreview);
    m_pPreviewLabel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pPreviewLabel);
    m_pPreview->hide();
}

CPageTabBar::~CPageTabBar()
{
    delete m_pPreview;
}

int CPageTabBar::SetVisibleTabCount(int n)
{
    // The owner lays the bar out by its size hint, so a new count must reach it; the owner's own
    // resize has laid the bar out already by the time the count follows the new width.
    if (n != m_nVisibleTabCount) {
        m_nVisibleTabCount = n;
        updateGeometry();
    }
    return m_nVisibleTabCount;
}

QSize CPageTabBar::sizeHint() const
{
    return QSize(m_nVisibleTabCount * kTabWidth, CGlobalContext::GetInstance()->m_nTabHeight);
}

QSize CPageTabBar::PreviewSize(QSize page)
{
    const int width = page.width();
    const int height = page.height();
    if (width <= 0 || height <= 0)
        return QSize();
    if (width >= height) {
        const int w = std::min(width, kPreviewBox);
        return QSize(w, height * w / width);
    }
    const int h = std::min(height, kPreviewBox);
    return QSize(width * h / height, h);
}

QString CPageTabBar::LiteralText(const QString& title)
{
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void CPageTabBar::initStyleOption(QStyleOptionTab* option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    option->text = LiteralText(option->text);
}

bool CPageTabBar::IsStartTab(int index) const
{
    const QString startTitle = PageTitle(TAB_NONE);
    return tabText(index) == startTitle || tabData(index).toString() == startTitle;
}

void CPageTabBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Strictly inside: a press on the outermost pixels starts no drag-out.
    if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height())
        m_bPressed = true;
    QTabBar::mousePressEvent(event);
}

void CPageTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int current = currentIndex();
    if (current >= 0)
        setTabTextColor(current, kCurrentTabText);
    // Only the text is looked at: the white skin's start tab shows a preview too, though its
    // release never tears it off.
    if (m_bPressed && current >= 0 && IsOutsideVertically(event->position().toPoint(), height()) &&
        tabText(current) != PageTitle(TAB_NONE))
        ShowDragPreview(event->globalPosition().toPoint());
    QTabBar::mouseMoveEvent(event);
}

void CPageTabBar::ShowDragPreview(const QPoint& globalPos)
{
    setCursor(Qt::SizeAllCursor);
    const auto* owner = qobject_cast<const QTabWidget*>(parentWidget());
    QWidget* page = owner ? owner->currentWidget() : nullptr;
    if (!page)
        return;
    const QSize size = PreviewSize(page->size());
    // A page of no area has nothing to show.
    if (size.isEmpty())
        return;
    const QPixmap snapshot = page->grab();
    m_pPreviewLabel->setPixmap(snapshot.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_pPreview->show();
    m_pPreview->move(globalPos);
}

void CPageTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = currentIndex();
    if (index >= 0 && IsOutsideVertically(event->position().toPoint(), height()) && !IsStartTab(index)) {
        TabDraggedOut(index, event->globalPosition().toPoint());
        setCurrentIndex(index > 0 ? index - 1 : 0);
    }
    m_bPressed = false;
    m_pPreview->hide();
    unsetCursor();
    QTabBar::mouseReleaseEvent(event);
    if (count() == 0)
        LastTabGone();
}

void CPageTabBar::paintEvent(QPaintEvent* event)
{
    if (CGlobalContext::GetInstance()->m_nStyle == kWhiteSkin)
        MakePictureTabs();
    QTabBar::paintEvent(event);
    // After the base painting: a title that just became a picture lays the tabs out again, which
    // would put the buttons back.
    for (int i = 0; i < count(); ++i) {
        // Every tab is closable in both windows; a tab without its button is left as it is.
        if (QWidget* close = tabButton(i, QTabBar::RightSide)) {
            close->move(close->x(), kCloseButtonTop);
            close->setToolTip(QString());
        }
    }
}

void CPageTabBar::MakePictureTabs()
{
    static const tab_type kTitleOrder[] = {TAB_NONE,     TAB_LIVEVIEW, TAB_EVENT,   TAB_PLAYBACK,
                                           TAB_EMAP,     TAB_LOG,      TAB_USER,    TAB_DEVICES,
                                           TAB_TOURTASK, TAB_EVENTCFG, TAB_RECORDPLAN, TAB_DEVICECFG};
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    for (int i = 0; i < count(); ++i) {
        const QString text = tabText(i);
        if (text.isEmpty())
            continue;
        for (tab_type kind : kTitleOrder) {
            bool match = false;
            if (kind == TAB_LIVEVIEW) {
                for (int slot = 0; slot < kLiveViewSlots && !match; ++slot)
                    match = text == LiveViewTitle(slot);
            } else {
                match = text == PageTitle(kind);
            }
            if (!match)
                continue;
            setTabData(i, text);
            setTabText(i, QString());
            setTabIcon(i, CGlobalContext::MakeTabPixmap(skin + QLatin1String(FindPageKind(kind)->tabPicture), text));
            break;
        }
    }
}
