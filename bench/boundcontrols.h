#pragma once
// The controls of a window that the console has bound: what a window benchmark opens, refreshes
// and counts.

#include "memproxy.h"

#include <QWidget>

#include <vector>

inline std::vector<QWidget*> boundControls(const QWidget& window)
{
    std::vector<QWidget*> bound;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* proxy = dynamic_cast<const TMemProxy*>(widget);
        if (proxy && proxy->isConnected())
            bound.push_back(widget);
    }
    return bound;
}
