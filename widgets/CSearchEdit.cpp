/*
 * Filters a bound tree by the text of its first column, by substring while the user types and by
 * equality when the button is clicked. Both slots do nothing until SetTreeWidget binds a tree.
 * They then go through Filter, which hides the items, reveals each match with its relatives and
 * leaves the tree expanded.
 */
#include "CSearchEdit.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int BUTTON_SIZE = 18;

// Four 18-pixel states side by side in Search.png: normal, hover, pressed, disabled.
const char* const SEARCH_BUTTON_SHEET =
    "QPushButton{border-width: 0;border-image: url(.*?/User/Search.png) 0 54 0 0;}"
    "QPushButton:hover{border-image: url(.*?/User/Search.png) 0 36 0 18;background-color: transparent;}"
    "QPushButton:pressed{border-image: url(.*?/User/Search.png) 0 18 0 36;background-color: transparent;}"
    "QPushButton:disabled{border-image: url(.*?/User/Search.png) 0 0 0 54;background-color: transparent;}";
} // namespace

CSearchEdit::CSearchEdit(QWidget* parent)
    : QLineEdit(parent)
{
    m_searchButton = new QPushButton(parent);
    m_searchButton->setObjectName(QStringLiteral("searchbutton"));
    m_searchButton->setStyleSheet(QString::fromLatin1(SEARCH_BUTTON_SHEET)
                                      .replace(QStringLiteral(".*?"), CGlobalContext::GetInstance()->m_strSkinPath));
    setStyleSheet(QStringLiteral("border-radius:11px;padding-left:10px;"));
    setPlaceholderText(TranslateKey("MyCtrl.Input Search Criteria"));
    connect(m_searchButton, &QPushButton::clicked, this, &CSearchEdit::button_click);
    connect(this, &QLineEdit::textChanged, this, &CSearchEdit::slo_lineSearchChange);
}

void CSearchEdit::SetTreeWidget(QTreeWidget* tree)
{
    m_tree = tree;
}

void CSearchEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button is a sibling, so its place is given in the parent's coordinates: an edit at x 10,
    // 200 wide and 22 high, puts it at 188.
    m_searchButton->setGeometry(x() + width() - height(), y() + 2, BUTTON_SIZE, BUTTON_SIZE);
    // Keeps typed text from running under the button.
    setTextMargins(0, 0, m_searchButton->width(), 0);
}

void CSearchEdit::slo_lineSearchChange(QString /*text*/)
{
    if (!m_tree)
        return;
    m_tree->collapseAll();
    Filter(Match::Contains);
}

void CSearchEdit::button_click()
{
    if (!m_tree || text().isEmpty())
        return;
    Filter(Match::Equals);
}

void CSearchEdit::Filter(Match match)
{
    const QString searchText = text();
    const bool showAll = searchText.isEmpty();
    // Hiding is a pass of its own: a match also reveals its descendants, which come later in the
    // iteration and would be hidden again if both were done in one loop.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setHidden(!showAll);

    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString itemText = item->text(0);
        const bool matches = match == Match::Contains ? itemText.contains(searchText) : itemText == searchText;
        if (matches)
            Reveal(item);
    }
    // Expands the whole tree in both modes, also after an empty search, which undoes the collapse
    // done by slo_lineSearchChange.
    m_tree->expandAll();
}

void CSearchEdit::Reveal(QTreeWidgetItem* item)
{
    item->setHidden(false);
    for (QTreeWidgetItem* ancestor = item->parent(); ancestor; ancestor = ancestor->parent()) {
        ancestor->setHidden(false);
        ancestor->setExpanded(true);
    }
    RevealDescendants(item);
}

void CSearchEdit::RevealDescendants(QTreeWidgetItem* item)
{
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        child->setHidden(false);
        child->setExpanded(true);
        RevealDescendants(child);
    }
}
