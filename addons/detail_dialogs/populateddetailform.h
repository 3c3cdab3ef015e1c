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

    // From the first showing on, keeps every label's text whole in the rectangle the form gives
    // it: where the window's font is too large for a text, that label's font shrinks. (Not
    // before: the shell enlarges the fonts a window sets itself when it completes the window.)
    void fitLabelTextsWhenShown() { m_fitLabelTexts = true; }

    void showEvent(QShowEvent* event) override;

private:
    bool m_fitLabelTexts = false;
};
