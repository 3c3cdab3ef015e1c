#pragma once
// The base of the dialogs add-on's forms: a dialog that asks its surroundings for the console and,
// where it has a Setup button, for the setup dialog. A form on its own has no console; the wrapper
// that makes it an editor (dialogsextensions.h) answers both questions.

#include <QDialog>

class IMemAPI;

// The window flags of a run-once dialog: a dialog with a title, a system menu with a close button
// and a fixed border (the form's layout fixes its size).
inline constexpr Qt::WindowFlags kRunOnceDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

class CDialogForm : public QDialog {
    Q_OBJECT
public:
    CDialogForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
        : QDialog(parent, flags)
    {
        if (name)
            setObjectName(QString::fromLatin1(name));
        setModal(modal);
    }

    // The console the form works on; null for a form run without one.
    virtual IMemAPI* memapi() const { return nullptr; }
    // Opens the setup dialog over this one; nothing for a form run on its own.
    virtual void setupDialog() {}
};
