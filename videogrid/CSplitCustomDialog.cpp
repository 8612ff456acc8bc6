/*
 * A pop-up that offers the normal and the custom splits as two blocks of picture buttons and
 * reports the chosen one as a kind and an index. One slot serves the buttons of both blocks and
 * finds the index from the button's place in its list. The custom pictures are redrawn at each
 * show, so edits made in the editor, which the edit button opens, appear the next time the pop-up
 * comes up.
 */
#include "CSplitCustomDialog.h"

#include "CMosaiqSkin.h"
#include "CSegmentationDialog.h"
#include "FormParts.h"
#include "TranslateText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const PREVIEW_FILL = "#5c6576";
const char* const PREVIEW_LINES = "#eeeeee";
constexpr int PREVIEW_ICON_PIXELS = 30;
constexpr int BUTTONS_PER_ROW = 5;

// Callers may pass an empty text and fill it in later through the object name.
QLabel* AddSectionLabel(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(23);
    layout->addWidget(label);
    return label;
}

// Two rows of five split buttons named prefix1 to prefix10.
QList<QToolButton*> AddSplitRows(QWidget* parent, QVBoxLayout* layout, const QString& prefix, int firstRowLayout)
{
    QList<QToolButton*> buttons;
    for (int row = 0; row < 2; ++row) {
        // The first row layout has no number in its name. A start of 1 gives horizontalLayout and
        // horizontalLayout_2; a start of 3 gives horizontalLayout_3 and horizontalLayout_4.
        const int layoutNumber = firstRowLayout + row;
        auto* rowLayout =
            NamedLayout<QHBoxLayout>(nullptr,
                                     layoutNumber == 1 ? QStringLiteral("horizontalLayout")
                                                       : QStringLiteral("horizontalLayout_%1").arg(layoutNumber),
                                     6, QMargins());
        for (int k = 0; k < BUTTONS_PER_ROW; ++k) {
            auto* button = new QToolButton(parent);
            // The list grows across both rows, so the numbering runs on: the second row starts at
            // 6. The place in the list, one less than the number in the name, is the split index
            // used for drawing and reporting.
            button->setObjectName(prefix + QString::number(buttons.size() + 1));
            button->setMinimumSize(PREVIEW_ICON_PIXELS, PREVIEW_ICON_PIXELS);
            rowLayout->addWidget(button);
            buttons.append(button);
        }
        // The row was created without a parent; addLayout hands it over to the outer layout. Its
        // buttons already have the right parent widget.
        layout->addLayout(rowLayout);
    }
    return buttons;
}

} // namespace

CSplitCustomDialog::CSplitCustomDialog(QWidget* parent)
    : QWidget(parent)
{
    // The form has to exist first, because the code below looks up its labels by name and uses the
    // results without a check.
    BuildForm();
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);

    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    setStyleSheet(skin->ReadStyleSheet(QStringLiteral("liveviewsheet.qss")));
    findChild<QLabel*>(QStringLiteral("labNormal"))->setText(TranslateText(QStringLiteral("Mosaiq.Normal Split")));
    findChild<QLabel*>(QStringLiteral("labCustom"))->setText(TranslateText(QStringLiteral("Mosaiq.Custom Split")));

    // This size is shared through the skin: CSplitButton::SetIcon reads it for the editor's tabs
    // as well.
    skin->m_previewIconSize = QSize(PREVIEW_ICON_PIXELS, PREVIEW_ICON_PIXELS);
    for (QToolButton* button : m_normalButtons + m_customButtons)
        button->setIconSize(skin->m_previewIconSize);
    // Drawn once, unlike the custom pictures, since the editor changes only the custom splits.
    for (int k = 0; k < m_normalButtons.size(); ++k)
        m_normalButtons.at(k)->setIcon(
            skin->DrawSplitPixmap(false, k, QLatin1String(PREVIEW_FILL), QLatin1String(PREVIEW_LINES)));
    m_btnEditSplit->setToolTip(TranslateText(QStringLiteral("Mosaiq.Edit split")));
    slot_setbtnCIcon();

    setMouseTracking(true);
    for (QToolButton* button : m_normalButtons + m_customButtons)
        connect(button, &QToolButton::clicked, this, &CSplitCustomDialog::slot_btnWndSwidch);
    connect(m_btnEditSplit, &QToolButton::clicked, this, &CSplitCustomDialog::btnEditclicked);
}

void CSplitCustomDialog::BuildForm()
{
    setObjectName(QStringLiteral("CSplitCustomDialog"));
    resize(238, 274);
    auto* outerLayout = NamedLayout<QVBoxLayout>(this, QStringLiteral("verticalLayout_2"), 0, QMargins());
    QWidget* menuWidget = NamedWidget(this, "MenuWidget");
    outerLayout->addWidget(menuWidget);
    auto* menuLayout = NamedLayout<QVBoxLayout>(menuWidget, QStringLiteral("_2"), 6, QMargins(11, 11, 11, 11));

    // Made empty here; the constructor finds this label and labCustom by name to set their
    // translated texts, so the names must agree.
    AddSectionLabel(menuWidget, menuLayout, "labNormal", QString());
    m_normalButtons = AddSplitRows(menuWidget, menuLayout, QStringLiteral("btnN"), 1);
    AddSectionLabel(menuWidget, menuLayout, "labCustom", QString());
    m_customButtons = AddSplitRows(menuWidget, menuLayout, QStringLiteral("btnC"), 3);

    QWidget* strip = NamedWidget(menuWidget, "widget");
    menuLayout->addWidget(strip);
    auto* stripLayout = NamedLayout<QHBoxLayout>(strip, QStringLiteral("horizontalLayout_5"), 0, QMargins());
    stripLayout->addStretch();
    m_btnEditSplit = new QToolButton(strip);
    m_btnEditSplit->setObjectName(QStringLiteral("btnEditSplit"));
    m_btnEditSplit->setFixedSize(21, 17);
    stripLayout->addWidget(m_btnEditSplit);
}

void CSplitCustomDialog::slot_setbtnCIcon()
{
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    skin->m_previewIconSize = QSize(PREVIEW_ICON_PIXELS, PREVIEW_ICON_PIXELS);
    for (int k = 0; k < m_customButtons.size(); ++k)
        m_customButtons.at(k)->setIcon(
            skin->DrawSplitPixmap(true, k, QLatin1String(PREVIEW_FILL), QLatin1String(PREVIEW_LINES)));
}

// The first signal argument is 0 for a normal split and 1 for a custom one, the second is the
// index from zero. A click on btnC7 is not found in the normal list, has index 6 in the custom
// list and emits (1, 6). A sender found in neither list just hides the pop-up.
void CSplitCustomDialog::slot_btnWndSwidch()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    const int normalIndex = static_cast<int>(m_normalButtons.indexOf(button));
    const int customIndex = static_cast<int>(m_customButtons.indexOf(button));
    if (normalIndex >= 0)
        emit sig_btnWndSwidch(0, normalIndex);
    else if (customIndex >= 0)
        emit sig_btnWndSwidch(1, customIndex);
    hide();
}

void CSplitCustomDialog::btnEditclicked()
{
    // The pop-up goes away before the editor starts, because exec() blocks until the editor is
    // closed and an open pop-up would hold on to the mouse and keyboard input. The editor has no
    // parent, so it doesn't depend on the hidden pop-up.
    hide();
    CSegmentationDialog editor(nullptr);
    editor.exec();
}

void CSplitCustomDialog::mousePressEvent(QMouseEvent* event)
{
    // A press outside the pop-up closes it and must not reach the widget below as well.
    setAttribute(Qt::WA_NoMouseReplay);
    // For a Qt::Popup window the base handler does the closing when the press lies outside, so
    // this call has to stay.
    QWidget::mousePressEvent(event);
}

void CSplitCustomDialog::focusOutEvent(QFocusEvent* event)
{
    // Works together with the setFocus() in showEvent: without the focus, the pop-up would get no
    // event when the focus moves elsewhere.
    hide();
    QWidget::focusOutEvent(event);
}

void CSplitCustomDialog::showEvent(QShowEvent* event)
{
    setFocus();
    // Picks up custom splits that were edited since the pop-up was last shown.
    slot_setbtnCIcon();
    QWidget::showEvent(event);
}
