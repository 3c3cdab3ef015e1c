#pragma once
// Small detail forms for the frame's tests: the form shape of every detail dialog (a tab widget
// with one page), rows chosen by the test, and the signal sets of the real forms (all nine, the
// portamento and board forms' three, none as the controller-set forms).

#include "detailform.h"
#include "detailformrows.h"

#include <QList>

// The rows of the next fixture form built (the form builds in its constructor).
inline QList<NS_Forms::TFormRow>& fixtureRows()
{
    static QList<NS_Forms::TFormRow> rows;
    return rows;
}

// A page "tab0" on the tab widget of a 400 x 300 form, then the given rows.
inline void setFixtureRows(const QList<NS_Forms::TFormRow>& pageRows)
{
    fixtureRows() = QList<NS_Forms::TFormRow>{NS_DetailForms::tabWidgetRow(QSize(400, 300)),
                                              NS_DetailForms::pageRow("tab0", "PAGE")} +
                    pageRows;
}

// Declares the form signals the portamento dialog declares, and sets up as it does.
class TThreeSignalForm : public CDetailForm {
    Q_OBJECT
public:
    TThreeSignalForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
        : CDetailForm(parent, name, modal, flags, {"TThreeSignalForm", QSize(400, 300), "Three",
                                                   fixtureRows()})
    {
        buildForm();
    }
    int connectCalls = 0;

public Q_SLOTS:
    void connectMemAPI() override
    {
        ++connectCalls;
        if (!memapi())
            return;
        Q_EMIT signalInitialise();
        Q_EMIT signalUpdateTabs();
    }

Q_SIGNALS:
    void signalRegisterNotifier(QString, bool);
    void signalInitialise();
    void signalUpdateTabs();
};

// Declares all nine signals the frame connects.
class TNineSignalForm : public CDetailForm {
    Q_OBJECT
public:
    TNineSignalForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
        : CDetailForm(parent, name, modal, flags, {"TNineSignalForm", QSize(400, 300), "Nine",
                                                   fixtureRows()})
    {
        buildForm();
    }

Q_SIGNALS:
    void signalInitialise();
    void signalRegisterNotifier(QString, bool);
    void signalSetEditChannel(int);
    void signalUpdateTabs();
    void signalArpTypeSelect();
    void signalArpSFAssignTypeSelect(int);
    void signalWaveTypeSelect(int);
    void signalDrumWaveTypeSelect();
    void signalDrumVoiceSelect();
};

// Declares none of the nine, as the controller-set forms.
class TNoSignalForm : public CDetailForm {
    Q_OBJECT
public:
    TNoSignalForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
        : CDetailForm(parent, name, modal, flags, {"TNoSignalForm", QSize(400, 300), "None",
                                                   fixtureRows()})
    {
        buildForm();
    }

Q_SIGNALS:
    void updateParameterNames(QWidget*);
    void initComboBoxes(QWidget*);
};
