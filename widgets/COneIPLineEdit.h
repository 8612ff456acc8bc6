#pragma once

#include <QLineEdit>

// One octet field of the address editor: up to three digits forming a number from 0 to 255.
class COneIPLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit COneIPLineEdit(QWidget* parent = nullptr);
};
