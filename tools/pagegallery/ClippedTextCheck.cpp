#include "ClippedTextCheck.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace {

// Antialiased glyphs may overhang their advance by a pixel; a text that needs one pixel more
// than its box still reads whole.
constexpr int kTolerance_px = 1;
// A text closer than this to a button beside it reads as running into the button.
constexpr int kButtonGap_px = 3;

QString PathOf(const QWidget* widget, const QWidget* page)
{
    QStringList names;
    for (const QWidget* at = widget; at && at != page; at = at->parentWidget()) {
        const QString name = at->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name);
    }
    return names.join(QLatin1Char('/'));
}

QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    QSize size;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        size.setWidth(qMax(size.width(), metrics.horizontalAdvance(line)));
        size.setHeight(size.height() + metrics.height());
    }
    return size;
}

QString Describe(const QString& where, const QString& text, QSize needs, QSize has)
{
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(where, text)
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height());
}

bool Exceeds(QSize needs, QSize has)
{
    return needs.width() > has.width() + kTolerance_px || needs.height() > has.height() + kTolerance_px;
}

// A label's plain text against its contents; rich text wraps or lays itself out and is measured
// by its document at the label's width.
void CheckLabel(const QLabel* label, const QString& where, QStringList& found)
{
    const QString text = label->text();
    if (text.isEmpty() || label->wordWrap() || label->hasScaledContents())
        return;
    QRect box = label->contentsRect();
    const int margin = label->margin();
    box.adjust(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        box.adjust(label->indent(), 0, 0, 0);
    QSize needs;
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        needs = QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
    } else {
        needs = TextSize(label->fontMetrics(), text);
    }
    if (Exceeds(needs, box.size()))
        found << Describe(where, text, needs, box.size());
}

// A push button, check box or radio button: its text beside its icon or indicator must fit the
// contents rectangle the style gives it.
void CheckButton(const QAbstractButton* button, const QString& where, QStringList& found)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    const QSize has = button->style()->subElementRect(contents, &option, button).size();
    QSize needs = TextSize(button->fontMetrics(), QString(text).remove(QLatin1Char('&')));
    if (!button->icon().isNull() && contents == QStyle::SE_PushButtonContents)
        needs.rwidth() += button->iconSize().width() + 4;
    if (Exceeds(needs, has))
        found << Describe(where, text, needs, has);
}

void CheckToolButton(const QToolButton* button, const QString& where, QStringList& found)
{
    if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    const QSize needs = button->sizeHint();
    if (Exceeds(needs, button->size()))
        found << Describe(where, button->text(), needs, button->size());
}

// A tab's text must fit the rectangle the style draws it in (the tab less its padding, icon and
// buttons), whether or not the bar elides it, and keep clear of the tab's buttons and of a
// triangular tab's slanted sides: the style centres it in that rectangle, which runs from edge to
// button whatever the shape, and a button moved after the layout may still come close.
void CheckTabs(const QTabBar* tabs, const QString& where, QStringList& found)
{
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = QString(tabs->tabText(i)).remove(QLatin1Char('&'));
        if (text.isEmpty() || !tabs->isTabVisible(i))
            continue;
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(i);
        option.text = text;
        option.icon = tabs->tabIcon(i);
        option.iconSize = tabs->iconSize();
        option.shape = tabs->shape();
        const QWidget* right = tabs->tabButton(i, QTabBar::RightSide);
        const QWidget* left = tabs->tabButton(i, QTabBar::LeftSide);
        if (right)
            option.rightButtonSize = right->size();
        if (left)
            option.leftButtonSize = left->size();
        const QRect box = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        const int width = tabs->fontMetrics().horizontalAdvance(text);
        const QString place = QStringLiteral("%1[tab %2]").arg(where).arg(i);
        if (Exceeds(QSize(width, 0), QSize(box.width(), 0))) {
            found << Describe(place, text, QSize(width, 0), QSize(box.width(), 0));
            continue;
        }
        const int textLeft = box.left() + (box.width() - width) / 2;
        const int textRight = textLeft + width;
        // A triangular tab's slanted sides cross the first and last third of its height's
        // width at each end.
        const bool triangular = tabs->shape() == QTabBar::TriangularNorth || tabs->shape() == QTabBar::TriangularSouth;
        const int slant = triangular ? option.rect.height() / 3 : 0;
        int room = box.width();
        if (right && right->isVisible() && right->width() > 0)
            room = qMin(room, right->geometry().left() - kButtonGap_px - textLeft);
        else
            room = qMin(room, option.rect.right() + 1 - slant - textLeft);
        if (left && left->isVisible() && left->width() > 0)
            room = qMin(room, textRight - (left->geometry().right() + 1 + kButtonGap_px));
        else
            room = qMin(room, textRight - (option.rect.left() + slant));
        if (room < width)
            found << Describe(place + QStringLiteral(" beside its button or edge"), text, QSize(width, 0),
                              QSize(room, 0));
    }
}

void CheckHeader(const QHeaderView* header, const QString& where, QStringList& found)
{
    const QAbstractItemModel* model = header->model();
    if (!model || header->isHidden())
        return;
    const int sections = header->count();
    for (int logical = 0; logical < sections; ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QSize needs = TextSize(header->fontMetrics(), text);
        // Qt draws a header text inside the style's header margin on both sides.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        needs.rwidth() += 2 * margin;
        const QSize has(header->sectionSize(logical),
                        header->orientation() == Qt::Horizontal ? header->height() : header->sectionSize(logical));
        if (header->orientation() == Qt::Horizontal ? needs.width() > has.width() + kTolerance_px
                                                    : needs.height() > has.height() + kTolerance_px)
            found << Describe(QStringLiteral("%1[section %2]").arg(where).arg(logical), text, needs, has);
    }
}

// The option a view hands its delegate for a cell, less what the cell's own data adds.
QStyleOptionViewItem ViewItemOption(const QAbstractItemView* view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view->textElideMode();
    return option;
}

// Whether a text wrapped at word boundaries into the width still fits the height; a word wider
// than the width does not.
bool FitsWrapped(const QFontMetrics& metrics, const QString& text, int width, int height)
{
    if (width <= 0)
        return false;
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return wrapped.width() <= width + kTolerance_px && wrapped.height() <= height + kTolerance_px;
}

// A cell's text beside its icon and check box against the cell: the view elides or cuts what
// does not fit. A cell under a widget shows the widget instead; a table that wraps its texts
// may show one on several lines where the row is high enough.
void CheckCell(const QAbstractItemView* view, const QModelIndex& index, const QStyleOptionViewItem& base,
               const QString& where, QStringList& found)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty() || view->indexWidget(index))
        return;
    const QRect cell = view->visualRect(index);
    if (cell.isEmpty() || !cell.intersects(view->viewport()->rect()))
        return;
    const QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    if (!delegate)
        return;
    QStyleOptionViewItem option = base;
    option.rect = cell;
    const QSize needs = delegate->sizeHint(option, index);
    if (needs.width() <= cell.width() + kTolerance_px)
        return;
    const auto* table = qobject_cast<const QTableView*>(view);
    const QFont font = index.data(Qt::FontRole).canConvert<QFont>() ? index.data(Qt::FontRole).value<QFont>()
                                                                    : view->font();
    const QFontMetrics metrics(font);
    const int besideText = needs.width() - metrics.horizontalAdvance(text);
    if (table && table->wordWrap() && FitsWrapped(metrics, text, cell.width() - besideText, cell.height()))
        return;
    found << Describe(QStringLiteral("%1[row %2 column %3]").arg(where).arg(index.row()).arg(index.column()), text,
                      needs, cell.size());
}

void CheckItems(const QAbstractItemView* view, const QModelIndex& parent, const QStyleOptionViewItem& option,
                const QString& where, QStringList& found)
{
    const QAbstractItemModel* model = view->model();
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            CheckCell(view, model->index(row, column, parent), option, where, found);
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            CheckItems(view, first, option, where, found);
    }
}

void CheckItemView(const QAbstractItemView* view, const QString& where, QStringList& found)
{
    if (view->model())
        CheckItems(view, view->rootIndex(), ViewItemOption(view), where, found);
}

void CheckSpinBox(const QAbstractSpinBox* box, const QString& where, QStringList& found)
{
    const QLineEdit* edit = box->findChild<QLineEdit*>();
    if (!edit || edit->text().isEmpty())
        return;
    const QSize needs(edit->fontMetrics().horizontalAdvance(edit->text()), 0);
    // A line edit keeps a 2-pixel inner margin on each side of its text.
    const QSize has(edit->contentsRect().width() - 4, 0);
    if (Exceeds(needs, has))
        found << Describe(where, edit->text(), needs, has);
}

} // namespace

QStringList ClippedTextCheck::Find(const QWidget* page)
{
    QStringList found;
    QList<const QWidget*> widgets{page};
    for (const QWidget* child : page->findChildren<const QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(page) && widget != page)
            continue;
        if (widget->width() <= 0 || widget->height() <= 0)
            continue;
        const QString where = PathOf(widget, page);
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            CheckLabel(label, where, found);
        else if (const auto* tool = qobject_cast<const QToolButton*>(widget))
            CheckToolButton(tool, where, found);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            CheckButton(button, where, found);
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            CheckTabs(tabs, where, found);
        else if (const auto* header = qobject_cast<const QHeaderView*>(widget))
            CheckHeader(header, where, found);
        else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
            CheckSpinBox(spin, where, found);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
            CheckItemView(view, where, found);
    }
    return found;
}
