#pragma once
// The portamento detail dialog of a normal voice (editor 12): switch, time, time mode, mode and
// legato slope of the common block, one parameter row each.

#include "detailform.h"

class PortamentoDetail : public CDetailForm {
    Q_OBJECT
public:
    explicit PortamentoDetail(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});

public Q_SLOTS:
    // With a console: asks the frame to set the page up and refresh it.
    void connectMemAPI() override;

Q_SIGNALS:
    // Declared for the frame's connection; this form never emits it.
    void signalRegisterNotifier(QString address, bool canFlush);
    void signalInitialise();
    void signalUpdateTabs();
};
