#pragma once

#include <QValidator>

// Whole numbers of seconds from 5 to a maximum (by default 43200, 12 hours) without leading
// zeros; a shorter beginning of one (1 to 4 on its way to 10 and more, or an empty text) may
// stand while typing.
class StaySecondsValidator : public QValidator
{
    Q_OBJECT
public:
    explicit StaySecondsValidator(QObject* parent, int maxSeconds = kMaxSeconds);

    State validate(QString& input, int& position) const override;

    static constexpr int kMinSeconds = 5;
    static constexpr int kMaxSeconds = 43200;

private:
    int m_maxSeconds = kMaxSeconds;
};
