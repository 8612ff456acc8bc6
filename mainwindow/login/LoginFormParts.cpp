/*
 * Sets up labels, buttons and the page stack with their object names, by which style sheets and
 * findChild can reach them.
 */
#include "LoginFormParts.h"

#include "CInitLanguage.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The label starts empty but not hidden; a form that wants no gap hides it until there is a
// message, as BuildPasswordRows does.
QLabel* ErrorLabel(QWidget* parent, const QString& name)
{
    QLabel* label = NamedLabel(parent, name);
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:red;"));
    return label;
}

QPushButton* NamedButton(QWidget* parent, const QString& name, const char* key, int x, int y)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 23);
    return button;
}

QStackedWidget* TwoPageStack(QWidget* parent, QRect place, QWidget*& passwordPage, QWidget*& questionsPage)
{
    // The stack is placed, not laid out, so the form's own widget must claim the room.
    parent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QStackedWidget(parent);
    stack->setObjectName(QStringLiteral("stackedWidget"));
    stack->setGeometry(place);
    // Both pages start without a parent; insertWidget hands them to the stack, which deletes them,
    // so the caller's two pointers last no longer than the stack does.
    passwordPage = new QWidget;
    passwordPage->setObjectName(QStringLiteral("page"));
    questionsPage = new QWidget;
    questionsPage->setObjectName(QStringLiteral("page_2"));
    stack->insertWidget(0, passwordPage);
    stack->insertWidget(1, questionsPage);
    return stack;
}
