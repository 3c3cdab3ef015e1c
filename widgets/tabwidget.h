#pragma once
// A tab widget that makes its tab bar available to the forms of the detail dialogs.

#include <QTabWidget>

class CTabWidget : public QTabWidget {
    Q_OBJECT

public:
    CTabWidget(QWidget* parent = nullptr, const char* name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());

    QTabBar* getTabBar() const { return tabBar(); }
};
