#pragma once

#include <QString>

#include <QRect>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// Small makers for the widgets of the login dialogs' forms, named as the forms name them.
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text = QString());
// A red 12-point message label.
QLabel* ErrorLabel(QWidget* parent, const QString& name);
// A 75 x 23 button at a fixed place with a translated text.
QPushButton* NamedButton(QWidget* parent, const QString& name, const char* key, int x, int y);
// The two-page stack of the wizard and the reset: page index 0 "page" (the password), index 1
// "page_2" (the questions).
QStackedWidget* TwoPageStack(QWidget* parent, QRect place, QWidget*& passwordPage, QWidget*& questionsPage);
