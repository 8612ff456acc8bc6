#include "COneIPLineEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

COneIPLineEdit::COneIPLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignHCenter);
    setMaxLength(3);
    setMinimumSize(25, 20);
    setStyleSheet(QStringLiteral("QLineEdit{border:none;padding-left:0px;}"));
    // Refuses any keystroke after which no octet could be completed: 256 and 012 never form.
    const QRegularExpression octet(QStringLiteral("(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})"));
    setValidator(new QRegularExpressionValidator(octet, this));
}
