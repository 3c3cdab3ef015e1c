#pragma once
// The base of every detail form: a fixed-size dialog built from its rows by the form builder,
// with the address lookup table the frame fills, the console asked through memapi() (null in
// the form itself; the window that wraps the form answers the console) and the slots the frame
// calls. Each form class is a thin subclass that declares its own signals, so that the frame's
// connections by name succeed exactly for the signals that class has.

#include "formbuilder.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <map>
#include <span>

class IMemAPI;

class CDetailForm : public QDialog {
    Q_OBJECT
public:
    // Label object name -> named address: the name labels the form's init() enters, then the
    // address labels the frame collects.
    std::map<QString, QString> addressLookupTable;

    virtual IMemAPI* memapi() const;

    // A widget of the form by its row name (value fields, faders, pop-ups and hot-spot labels
    // carry no object name); invokable, so that a host script reaches a row by its name.
    Q_INVOKABLE QWidget* widget(const QString& rowName) const { return m_widgets.widget(rowName); }
    const NS_Forms::TFormWidgets& widgets() const { return m_widgets; }

public Q_SLOTS:
    // Runs the form modally when it has a console, then schedules it for deletion unless it
    // went away while it ran.
    virtual void execute();
    // The form's own binding, once the frame has bound its controls; the form class emits its
    // signals here.
    virtual void connectMemAPI();

protected Q_SLOTS:
    // Sets the caption; the builder set the other texts and named addresses.
    virtual void languageChange();

protected:
    // The form's shape: its class (translation context and default object name), fixed size,
    // caption and rows.
    struct TShape {
        const char* className;
        QSize size;
        const char* caption;
        std::span<const NS_Forms::TFormRow> rows;
    };

    // name: the object name; null gives the class name.
    CDetailForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                const TShape& shape);

    // Builds the rows, sets the caption and the size; the subclass's constructor calls it.
    void buildForm();

private:
    const TShape m_shape;
    NS_Forms::TFormWidgets m_widgets;
};
