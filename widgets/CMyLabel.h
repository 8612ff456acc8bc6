#pragma once

#include <QString>
#include <QWidget>

// One painted line of text, centred, in the skin's text colour (the main window's clock).
class CMyLabel : public QWidget
{
    Q_OBJECT
public:
    explicit CMyLabel(QWidget* parent);

    // Stores the text and repaints at once, even when it is unchanged.
    void SetText(QString text);
    QString GetText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
