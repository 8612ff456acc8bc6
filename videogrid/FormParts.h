#pragma once

#include <QMargins>
#include <QWidget>

// Small builders for the grid's hand-made forms, whose object names the style sheets address.

inline QWidget* NamedWidget(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A layout on `owner` (none: to be added to another layout) with its spacing and margins.
template <typename Layout>
Layout* NamedLayout(QWidget* owner, const QString& name, int spacing, QMargins margins)
{
    auto* layout = owner ? new Layout(owner) : new Layout;
    layout->setObjectName(name);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}
