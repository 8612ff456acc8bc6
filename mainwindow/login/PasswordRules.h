#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QObject;
class QValidator;
class QVBoxLayout;
class QWidget;

// The administrator password rules that the first-run wizard and the password reset share:
// the characters a password may hold, the strength grade and its three bars, and the order in
// which the rules are checked. GUI thread only.

// Letters, digits and 29 marks; no blank, backslash or square brackets.
QValidator* MakePasswordValidator(QObject* parent);

// The number of character classes present (lower case, upper case, digit, anything else) over
// the Latin-1 form of the text, 0 to 4.
int PasswordGrade(const QString& password);
// The fields, messages and bars of one password form.
struct PasswordForm
{
    QLineEdit* linePassword = nullptr;
    QLineEdit* lineConfirm = nullptr;
    QLabel* labError1 = nullptr;
    QLabel* labError2 = nullptr;
    QLabel* labGrade[3] = {};
};
// Adds the rows password, its message, the strength bars, the confirmation and its message to
// the column, with the validator on both fields, the messages hidden and the bars unlit. A
// message goes as soon as the user edits a field it is about.
PasswordForm BuildPasswordRows(QWidget* column, QVBoxLayout* layout);
// Lights one, two or three bars for grades 1, 2-3 and 4.
void ShowPasswordGrade(const PasswordForm& form, int grade);
// The same for any three bars (the users page has its own).
void ShowPasswordGradeBars(QLabel* const bars[3], int grade);
// Runs the checks in their order; the first that fails shows its message and gives false.
bool CheckNewPassword(const PasswordForm& form, int grade);
