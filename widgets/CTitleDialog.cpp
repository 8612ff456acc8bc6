/*
 * Builds a frameless dialog in code, leaves its look to the skin's style sheet and moves the
 * window itself, as there is no system title bar to drag. Either constructor goes through Build,
 * which creates the title bar and the content area. Subclasses fill m_contentLayout, directly or
 * through AddContentForm. A left press stores the window and pointer positions, and moves apply
 * the pointer's travel until the release.
 */
#include "CTitleDialog.h"

#include "SkinStyleSheet.h"
#include "TitleDialogSkin.h"
#include "WindowShape.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int TITLE_BAR_HEIGHT = 27;
constexpr int TITLE_MIN_HEIGHT = 23;
constexpr int CLOSE_BUTTON_SIZE = 18;
// The radius the skins give a translucent dialog's corners.
constexpr int CORNER_RADIUS = 8;
} // namespace

#ifdef WELO_GRID_BUILD
CTitleDialog::CTitleDialog(QWidget* parent)
    : QDialog(parent)
{
    Build(true);
}
#else
CTitleDialog::CTitleDialog(QWidget* parent, bool translucent)
    : QDialog(parent)
{
    Build(translucent);
}
#endif

CTitleDialog::~CTitleDialog() = default;

QString CTitleDialog::DialogStyleSheet()
{
    return ReadSkinStyleSheet(TitleDialogQssFolder() + QStringLiteral("/dialogsheet.qss"), TitleDialogSkinFolder());
}

void CTitleDialog::Build(bool translucent)
{
    setObjectName(QStringLiteral("CTitleDialog"));
    // Lets the skin round the corners only where the window lets them show through.
    setProperty("translucent", translucent);
    // Comes after the property is set: Qt does not evaluate property selectors again by itself
    // when a property changes later.
    setStyleSheet(DialogStyleSheet());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setAlignment(Qt::AlignTop);

    // The title bar, label and button are members with a Qt parent. They are destroyed before the
    // QWidget base deletes its remaining children, so nothing is deleted twice.
    m_titleBar.setParent(this);
    m_titleBar.setObjectName(QStringLiteral("titlebar"));
    m_titleBar.setFixedHeight(TITLE_BAR_HEIGHT);
    auto* titleLayout = new QHBoxLayout(&m_titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(10, 4, 4, 15);

    m_titleLabel.setObjectName(QStringLiteral("labtitle"));
    m_titleLabel.setMinimumHeight(TITLE_MIN_HEIGHT);
    m_titleLabel.setAlignment(Qt::AlignCenter);
    titleLayout->addWidget(&m_titleLabel);

    m_closeButton.setObjectName(QStringLiteral("close"));
    m_closeButton.setFixedSize(CLOSE_BUTTON_SIZE, CLOSE_BUTTON_SIZE);
    titleLayout->addWidget(&m_closeButton);
    m_mainLayout->addWidget(&m_titleBar);

    auto* background = new QFrame(this);
    background->setObjectName(QStringLiteral("background"));
    m_contentLayout = new QVBoxLayout(background);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_mainLayout->addWidget(background);

    // slot_Closewindow is virtual, so a subclass can change what the button does; slot_Close
    // always calls close().
    connect(&m_closeButton, &QToolButton::clicked, this, &CTitleDialog::slot_Closewindow);

    m_dragging = false;
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        new RoundedWindowMask(this, CORNER_RADIUS);
    }
}

QWidget* CTitleDialog::AddContentForm(const QString& formName, QSize size)
{
    auto* form = new QDialog;
    form->setObjectName(formName);
    form->resize(size);
    auto* verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = new QWidget(form);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout->addWidget(centralWidget);
    // Adding the form to the layout reparents it to the background frame, which embeds it instead
    // of leaving it a separate window and takes over its deletion.
    m_contentLayout->addWidget(form);
    return centralWidget;
}

void CTitleDialog::SetTitle(QString title)
{
    m_titleLabel.setText(title);
}

void CTitleDialog::SetCloseVisible(bool visible)
{
    m_closeButton.setVisible(visible);
}

void CTitleDialog::SetTitleAlignLeft()
{
    m_titleLabel.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CTitleDialog::slot_Closewindow()
{
    close();
}

void CTitleDialog::slot_Close()
{
    close();
}

void CTitleDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The zone reaches below the 27-pixel title bar: a press at y 49 that arrives here starts a
    // drag, one at y 50 does not.
    if (event->position().toPoint().y() < DRAG_ZONE_HEIGHT)
        m_dragging = true;
    m_pressWindowPos = pos();
    m_pressGlobalPos = event->globalPosition().toPoint();
}

void CTitleDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Measured from the press, so errors don't add up: a window at (100, 100) pressed at (300,
    // 110) goes to (120, 105) when the pointer reaches (320, 115).
    if (m_dragging)
        move(m_pressWindowPos + (event->globalPosition().toPoint() - m_pressGlobalPos));
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// A close event arrives accepted, so the empty body is enough for the window to hide; calling
// QDialog's handler would bring reject() back.
void CTitleDialog::closeEvent(QCloseEvent* /*event*/)
{
}
