#pragma once

#include <QLatin1String>
#include <QWidget>

// A new child widget with the object name the page's style sheet addresses.
template <class Widget>
Widget* Named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}
