#pragma once
// A detail form whose pages the frame sets up and refreshes: it declares the three signals the
// frame connects to its population helper, and once bound asks the frame to set its pages up
// and refresh them. Forms that must watch a parameter first override connectMemAPI().

#include "detailform.h"

class CPopulatedDetailForm : public CDetailForm {
    Q_OBJECT
public Q_SLOTS:
    // With a console: signalInitialise(), then signalUpdateTabs().
    void connectMemAPI() override;

Q_SIGNALS:
    void signalRegisterNotifier(QString address, bool canFlush);
    void signalInitialise();
    void signalUpdateTabs();

protected:
    using CDetailForm::CDetailForm;
};
