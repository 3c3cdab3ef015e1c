#pragma once
// The about box: the program icon, the version text and the logos of the expansion-board
// technology and of the recall feature. It takes the size of its contents and cannot be resized.

#include "dialogform.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class AboutDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    QLabel* IconPixmapLabel;
    QLabel* VersionTextLabel;
    QPushButton* OKButton;
    QFrame* upperLine;
    QLabel* SLTPixmapLabel;
    QLabel* SLTPixmapLabel_2;
    QFrame* lowerLine;
    QLabel* GSLabel;

public Q_SLOTS:
    // Sets the version text and the program icons, runs the box modally and then schedules its
    // deletion (when it still exists).
    virtual void execute();

protected:
    QGridLayout* AboutDialogLayout;
    QVBoxLayout* layout9;
    QHBoxLayout* layout8;
    QVBoxLayout* layout1;
    QHBoxLayout* layout11;
    QHBoxLayout* layout3;
    QHBoxLayout* layout10;

protected Q_SLOTS:
    virtual void languageChange();
};
