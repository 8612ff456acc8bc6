#pragma once

#include <QLineEdit>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The rounded search box above a tree. Typing shows the items whose text contains the search
// text, with their ancestors and descendants; the search button shows exact matches only.
class CSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CSearchEdit(QWidget* parent);

    void SetTreeWidget(QTreeWidget* tree);

public slots:
    void button_click();
    void slo_lineSearchChange(QString text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Match { Contains, Equals };
    void Filter(Match match);
    void Reveal(QTreeWidgetItem* item);
    static void RevealDescendants(QTreeWidgetItem* item);

    // A sibling placed over the edit's right end, owned by the parent widget.
    QPushButton* m_searchButton = nullptr;
    QTreeWidget* m_tree = nullptr;
};
