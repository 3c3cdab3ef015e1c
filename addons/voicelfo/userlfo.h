#pragma once
// The User LFO window's form: the user wave of a normal voice's common LFO as a step count, a
// slope selector, sixteen step knobs with a value field under each, the step graph, eight fill
// templates and a Reset button. The form itself has no console (memapi() is null); the editor
// window class supplies it and binds the controls before connectMemAPI().
//
// The form never works out which steps show: after every change of the step count it applies
// the console's shown and enabled state to each of its controls.

#include "formbuilder.h"

#include <QWidget>

#include <array>

class CDial;
class COnOffButton;
class CPopup;
class CTextSlider;
class CUserLFO;
class IMemAPI;

class userLFO : public QWidget {
    Q_OBJECT
public:
    explicit userLFO(QWidget* parent = nullptr, const char* name = nullptr,
                     Qt::WindowFlags flags = {});
    ~userLFO() override;

    virtual IMemAPI* memapi() const;

    // Rows whose build went wrong (unknown classes, pictures, settings); empty when all is well.
    const NS_Forms::TFormWidgets& formWidgets() const { return m_form; }

    CTextSlider* TotSteps = nullptr;
    CPopup* SlopeComboBox = nullptr;
    // The knob and the value field of step n at index n - 1.
    std::array<CDial*, 16> m_Step{};
    std::array<CTextSlider*, 16> stepVal{};
    CPopup* templateComboBox = nullptr;
    COnOffButton* ResetButton = nullptr;
    CUserLFO* m_UserLFOGraph = nullptr;

public Q_SLOTS:
    virtual void connectMemAPI();
    virtual void onEnterCompareMode(bool bEntering);
    virtual void slotTemplateButton();
    virtual void initComboBoxesFromMemAPI();
    virtual void resetDefaults();
    virtual void slotTemplateChange(int iVal);
    virtual void stepsChanged(int iVal);

protected Q_SLOTS:
    virtual void languageChange();

protected:
    void init();

private:
    NS_Forms::TFormWidgets m_form;
};
