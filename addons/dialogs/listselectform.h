#pragma once
// The form the list selector dialogs share: "Bank:" over the bank combo box, the selector list,
// and a row with the "Monitor" check box and the OK (default) and Cancel buttons, in a vertical
// layout "layout5" inside the dialog's top layout.

#include "dialogform.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ZListBox;

class ListSelectForm : public CDialogForm {
    Q_OBJECT
public:
    QLabel* textLabel1;
    QComboBox* BankCombo;
    QCheckBox* MonitorCheck;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    // `formName` is the object name without a given name and the stem of the top layout's
    // name; the list is named `listName`. First shown at least `firstSize`.
    ListSelectForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                   const char* formName, const char* listName, QSize firstSize);

    ZListBox* selectorList() const { return m_list; }

    QVBoxLayout* topLayout;
    QVBoxLayout* layout5;
    QHBoxLayout* layout4;

protected Q_SLOTS:
    // The texts of the shared widgets; a form adds its caption.
    virtual void languageChange();

private:
    ZListBox* m_list;
};
