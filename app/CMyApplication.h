#pragma once

#include <QApplication>

// The client's application class: a QApplication with a meta-object of its own and nothing
// more. Only one client runs at a time through start-up's instance lock, so it needs no
// single-application base; start-up builds a plain QApplication. GUI thread.
class CMyApplication : public QApplication
{
    Q_OBJECT
public:
    CMyApplication(int& argc, char** argv);
};
