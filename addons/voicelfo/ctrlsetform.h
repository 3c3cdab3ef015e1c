#pragma once
// The frame of the LFO add-on's forms: a fixed-size window with its background picture, built
// from its table of rows (CFormBuilder), and the controller-set forms' rules for the console:
// connectMemAPI() fills the value lists, follows the console's compare mode and takes its
// current state; in compare mode every on-off control (the pop-ups among them) is disabled. The
// form has no console of its own (memapi() is null); the editor window template supplies it.

#include "formbuilder.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <span>

class IMemAPI;

// What makes one form.
struct TCtrlSetFormDescription {
    const char* className;  // the object name when none is given; the translation context
    QSize size;             // fixed
    const char* background; // picture name
    const char* caption;
    std::span<const NS_Forms::TFormRow> (*rows)();
    // Made when a form is built: class defaults may carry pictures.
    QList<NS_Forms::TClassDefaults> (*classDefaults)();
    const QStringList& (*focusChain)();
};

class CCtrlSetForm : public QWidget {
    Q_OBJECT
public:
    ~CCtrlSetForm() override;

    virtual IMemAPI* memapi() const;

    // The form's widget of a row, by row name.
    QWidget* member(const QString& name) const { return m_form.widget(name); }
    template <class T> T* member(const QString& name) const
    {
        return qobject_cast<T*>(m_form.widget(name));
    }
    // Rows whose build went wrong (unknown classes, pictures, settings); empty when all is well.
    const NS_Forms::TFormWidgets& formWidgets() const { return m_form; }
    const TCtrlSetFormDescription& description() const { return m_description; }

public Q_SLOTS:
    // Disables the on-off controls while compare mode is on; nothing without a console.
    virtual void OnEnterCompareMode(bool compare);
    // Fills the value lists, connects the console's compare mode and applies its current state.
    // Nothing without a console.
    virtual void connectMemAPI();
    // Every pull-down menu's and pop-up's value list from the console; then a repaint.
    virtual void initComboBoxesFromMemAPI();

protected Q_SLOTS:
    // The caption (the named addresses are set by the builder).
    virtual void languageChange();

protected:
    CCtrlSetForm(QWidget* parent, const char* name, Qt::WindowFlags flags,
                 const TCtrlSetFormDescription& description);

private:
    void layFocusChain();

    const TCtrlSetFormDescription& m_description;
    NS_Forms::TFormWidgets m_form;
};
