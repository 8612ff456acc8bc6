#pragma once

#include <QLineEdit>

#include <array>

class COneIPLineEdit;

// An IPv4 address editor: four octet fields inside one line-edit frame, with the focus hopping
// to the next field as soon as no further digit could follow.
class CIPLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int OCTET_COUNT = 4;

    explicit CIPLineEdit(QWidget* parent = nullptr);

    // Writes the value into the field at index (0 the leftmost); false for an index outside
    // 0..3 or a negative value, which no octet holds.
    bool SetOctet(int value, int index);
    // The number in the field at index, 0 for an empty field, -1 for an index outside 0..3.
    qint64 GetOctet(int index) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int OctetIndexOf(const QObject* object) const;
    static bool ShouldHop(const QString& text);

    std::array<COneIPLineEdit*, OCTET_COUNT> m_octets{};
};
