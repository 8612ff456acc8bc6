#include "CIPLineEdit.h"

#include "COneIPLineEdit.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
// The dots sit a little below the middle, on the digits' baseline.
constexpr int DOT_DROP_PX = 4;
} // namespace

CIPLineEdit::CIPLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    for (COneIPLineEdit*& octet : m_octets) {
        octet = new COneIPLineEdit(this);
        octet->installEventFilter(this);
    }
}

bool CIPLineEdit::SetOctet(int value, int index)
{
    if (index < 0 || index >= OCTET_COUNT || value < 0)
        return false;
    m_octets[index]->setText(QString::number(value));
    return true;
}

qint64 CIPLineEdit::GetOctet(int index) const
{
    if (index < 0 || index >= OCTET_COUNT)
        return -1;
    return m_octets[index]->text().toLongLong();
}

int CIPLineEdit::OctetIndexOf(const QObject* object) const
{
    for (int i = 0; i < OCTET_COUNT; ++i) {
        if (m_octets[i] == object)
            return i;
    }
    return -1;
}

// No digit can follow three digits, nor two digits above 25.
bool CIPLineEdit::ShouldHop(const QString& text)
{
    if (text.size() == 3)
        return true;
    if (text.size() != 2 || !text.at(0).isDigit())
        return false;
    const int first = text.at(0).digitValue();
    return first > 2 || (first == 2 && text.at(1).isDigit() && text.at(1).digitValue() > 5);
}

bool CIPLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = OctetIndexOf(watched);
    if (index < 0)
        return false;
    COneIPLineEdit* octet = m_octets[index];
    switch (event->type()) {
    case QEvent::FocusIn:
        // Entering a field selects it whole, so the next digits replace what it held.
        octet->selectAll();
        return true;
    case QEvent::KeyPress:
        if (octet->text() == QLatin1String("0"))
            octet->clear();
        return false;
    case QEvent::KeyRelease:
        // The text decides, not the key: any key released on a full field moves on.
        if (ShouldHop(octet->text()) && index + 1 < OCTET_COUNT)
            m_octets[index + 1]->setFocus();
        return false;
    default:
        return false;
    }
}

void CIPLineEdit::focusInEvent(QFocusEvent* /*event*/)
{
    m_octets[0]->setFocus();
}

void CIPLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);

    // Four equal cells inside the one-pixel frame, a one-pixel gap after each for its dot.
    const int cell = (width() - 5) / OCTET_COUNT;
    for (int i = 0; i < OCTET_COUNT; ++i) {
        m_octets[i]->setFrame(false);
        m_octets[i]->setGeometry(cell * i + i + 1, 1, cell, height() - 2);
    }

    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1));
    const int dotY = height() / 2 + DOT_DROP_PX;
    for (int j = 0; j < OCTET_COUNT - 1; ++j)
        painter.drawPoint((j + 1) * cell + j + 1, dotY);
}
