/*
 * Passes argc on by reference; it must outlive the application object.
 */
#include "CMyApplication.h"

CMyApplication::CMyApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}
