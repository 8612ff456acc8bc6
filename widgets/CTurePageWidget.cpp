/*
 * Pages through a bound table view by moving its vertical scroll bar and shows the current page
 * and the page count. No position is stored here: each action takes a fresh PagerMetrics snapshot
 * of the view and lets it work out pages and steps. The buttons set the scroll bar, whose
 * valueChanged signal renews the page text, also when the user scrolls the table directly. A
 * resize of the view renews the rows-per-page label as well.
 */
#include "CTurePageWidget.h"

#include "CInitLanguage.h"
#include "InformationBox.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>

#include <limits>

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, QSize size, const QString& text = QString())
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    return button;
}

} // namespace

CTurePageWidget::CTurePageWidget(QWidget* parent)
    : QWidget(parent)
{
    BuildForm();
}

CTurePageWidget::~CTurePageWidget() = default;

void CTurePageWidget::BuildForm()
{
    setObjectName(QStringLiteral("CTurePageWidget"));
    setWindowTitle(QStringLiteral("CTurePageWidget"));
    resize(674, 46);

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    QLabel* pageShows = NewLabel(this, "labPageshow", TranslateKey("MyCtrl.Every page shows:"));
    pageShows->setMinimumHeight(23);
    layout->addWidget(pageShows);
    m_labPageRowCount = NewLabel(this, "labPageRowCount", QStringLiteral("1"));
    layout->addWidget(m_labPageRowCount);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    const QSize arrow(12, 12);
    QPushButton* first = NewButton(this, "btnFirst", arrow);
    QPushButton* previous = NewButton(this, "btnPre", arrow);
    // Stands until the first resize of a bound view or the first page action replaces it.
    m_labPage = NewLabel(this, "labPage", QStringLiteral("1/1"));
    QPushButton* next = NewButton(this, "btnNext", arrow);
    QPushButton* last = NewButton(this, "btnLast", arrow);
    layout->addWidget(first);
    layout->addWidget(previous);
    layout->addWidget(m_labPage);
    layout->addWidget(next);
    layout->addWidget(last);

    layout->addWidget(NewLabel(this, "labJump", TranslateKey("MyCtrl.Jump to")));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setFixedSize(50, 23);
    // Keeps out letters and a leading zero. A single digit is only a partial match, but the edit
    // still lets it be typed, and the jump button reads the text as it is.
    m_lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]+$")), m_lineEdit));
    layout->addWidget(m_lineEdit);
    layout->addWidget(NewLabel(this, "labpageto", TranslateKey("MyCtrl.Page")));
    QPushButton* jump = NewButton(this, "btnJump", QSize(75, 23), TranslateKey("MyCtrl.Jump"));
    layout->addWidget(jump);

    connect(first, &QPushButton::clicked, this, &CTurePageWidget::slot_btnFirstclick);
    connect(previous, &QPushButton::clicked, this, &CTurePageWidget::slot_btnPreclick);
    connect(next, &QPushButton::clicked, this, &CTurePageWidget::slot_btnNextclick);
    connect(last, &QPushButton::clicked, this, &CTurePageWidget::slot_btnLastclick);
    connect(jump, &QPushButton::clicked, this, &CTurePageWidget::slot_btnJumpclick);
}

void CTurePageWidget::SetTableView(QTableView* view)
{
    m_view = view;
    // Null unbinds the view, and Metrics() then returns a default PagerMetrics.
    if (!view)
        return;
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &CTurePageWidget::slot_valueChanged);
    // Pages are made hidden and often filled before they are first shown, when the table has no
    // height of its own yet: the bar counts again whenever the table gets its size.
    view->installEventFilter(this);
}

bool CTurePageWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the view still sends events while it is being destroyed, when reading the
    // guarded pointer would cast an object that is no longer a table view.
    if (event->type() == QEvent::Resize && watched == m_view)
        UpdatePageInfo();
    // The base returns false, so the table still gets its own event.
    return QWidget::eventFilter(watched, event);
}

PagerMetrics CTurePageWidget::Metrics() const
{
    PagerMetrics metrics;
    if (!m_view)
        return metrics;
    metrics.bound = true;
    const QAbstractItemModel* model = m_view->model();
    metrics.rows = model ? model->rowCount() : 0;
    // Only the first row's height is passed on, so the page arithmetic can't allow for rows of
    // other heights. Without rows it is 0.
    metrics.rowHeight = m_view->rowHeight(0);
    metrics.viewHeight = m_view->height();
    // Maximum and value are in the scroll bar's unit, rows or pixels depending on the view's
    // scroll mode. PageStep() is added to them directly and must be in the same unit.
    metrics.scrollMax = m_view->verticalScrollBar()->maximum();
    metrics.scrollValue = m_view->verticalScrollBar()->value();
    return metrics;
}

QString CTurePageWidget::PageText() const
{
    const PagerMetrics metrics = Metrics();
    return QString::number(metrics.CurrentPage()) + QLatin1Char('/') + QString::number(metrics.PageCount());
}

void CTurePageWidget::ShowPageText()
{
    m_labPage->setText(PageText());
}

void CTurePageWidget::UpdatePageInfo()
{
    m_labPageRowCount->setText(QString::number(Metrics().RowsPerPage()));
    ShowPageText();
}

// Needs a bound view, as m_view is used directly.
void CTurePageWidget::ScrollTo(int position)
{
    // The scroll bar clamps positions outside 0..maximum.
    m_view->verticalScrollBar()->setValue(position);
}

void CTurePageWidget::slot_btnFirstclick()
{
    // The page text follows through slot_valueChanged when the position changes.
    if (Metrics().scrollMax != 0)
        ScrollTo(0);
}

void CTurePageWidget::slot_btnLastclick()
{
    const PagerMetrics metrics = Metrics();
    if (metrics.scrollMax != 0)
        ScrollTo(metrics.scrollMax);
    // The scroll bar emits nothing when its value stays the same, yet the page count may have
    // changed since the text was last shown.
    ShowPageText();
}

void CTurePageWidget::slot_btnPreclick()
{
    const PagerMetrics metrics = Metrics();
    // With a step of 10, position 25 goes to 15, and position 4 gives -6, which the scroll bar
    // turns into 0.
    if (metrics.CanStep())
        ScrollTo(metrics.scrollValue < 1 ? 0 : metrics.scrollValue - metrics.PageStep());
    ShowPageText();
}

void CTurePageWidget::slot_btnNextclick()
{
    const PagerMetrics metrics = Metrics();
    // With a step of 10 and a maximum of 32, position 25 asks for 35 and ends at 32, so the last
    // step can be shorter than a page.
    if (metrics.CanStep())
        ScrollTo(metrics.scrollValue < metrics.scrollMax ? metrics.scrollValue + metrics.PageStep()
                                                         : metrics.scrollMax);
    ShowPageText();
}

bool CTurePageWidget::JumpToPage(long long page)
{
    const PagerMetrics metrics = Metrics();
    // Must come before the multiplication: the jump slot passes the largest long long for a number
    // too long to parse, and the product would overflow.
    if (page > metrics.PageCount())
        return false;
    // With a step of 10, page 3 goes to position 20. Page 0, which an empty edit stands for, gives
    // -10 and lands on the first page. A table that can't step stays put, and the jump still
    // counts as done.
    if (metrics.CanStep())
        ScrollTo(int((page - 1) * metrics.PageStep()));
    return true;
}

void CTurePageWidget::slot_btnJumpclick()
{
    const QString text = m_lineEdit->text();
    bool parsed = false;
    long long page = text.toLongLong(&parsed);
    // More digits than a number holds is past any page count, not page 0.
    if (!parsed)
        page = text.isEmpty() ? 0 : std::numeric_limits<long long>::max();
    if (!JumpToPage(page)) {
        ShowInformation(TranslateKey("MyCtrl.Page out of range!"));
        return;
    }
    // Needed for a jump to the position already shown, which emits no valueChanged.
    ShowPageText();
}

void CTurePageWidget::slot_valueChanged(int)
{
    // The signal's value is not used, because PageText reads the position from the view again.
    ShowPageText();
}
