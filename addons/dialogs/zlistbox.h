#pragma once
// The list of every selector dialog. Return and Enter are left to the dialog, so that its
// default button acts on the highlighted entry instead of the list swallowing the key.

#include <QListWidget>

class ZListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ZListBox(QWidget* parent = nullptr, const char* name = nullptr,
                      Qt::WindowFlags flags = {});

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
