#pragma once
// The voice list by bank and category: a fixed form of three labelled lists (bank, sub bank,
// program change), the search kind, a "Monitor" check box and OK and Cancel. Nothing in it is
// bound to a parameter or to the console; closing it changes nothing.

#include "dialogform.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ZListBox;

class VoiceListCategory : public CDialogForm {
    Q_OBJECT
public:
    explicit VoiceListCategory(QWidget* parent = nullptr, const char* name = nullptr,
                               bool modal = false, Qt::WindowFlags flags = {});

    QComboBox* CategoryComboBox;
    QLabel* textLabel1;
    ZListBox* listBox2;
    QLabel* textLabel2;
    ZListBox* listBox3;
    QLabel* textLabel3;
    ZListBox* listBox4;
    QCheckBox* MonitorCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

public Q_SLOTS:
    // Runs the form modally and deletes it afterwards (when it still exists).
    virtual void execute();

protected:
    QGridLayout* VoiceListCategoryLayout;
    QGridLayout* layout12;
    QVBoxLayout* layout9;
    QVBoxLayout* layout10;
    QVBoxLayout* layout11;
    QHBoxLayout* layout14;
    QHBoxLayout* layout13;
    QHBoxLayout* layout4;

protected Q_SLOTS:
    virtual void languageChange();
};
