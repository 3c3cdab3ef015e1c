#pragma once
// The User LFO window (editor 4 of the LFO add-on): the user wave of a normal voice's common LFO
// as a step count, a slope selector, sixteen step knobs with a value field under each, the step
// graph, eight fill templates and a Reset button. Built by the add-on's form frame; the form has
// no console of its own (memapi() is null), the editor window template supplies it and binds the
// controls before connectMemAPI().
//
// The form never works out which steps show: after every change of the step count it applies
// the console's shown and enabled state to each of its controls.

#include "ctrlsetform.h"

#include <array>

class CDial;
class COnOffButton;
class CPopup;
class CTextSlider;
class CUserLFO;

class userLFO : public CCtrlSetForm {
    Q_OBJECT
public:
    explicit userLFO(QWidget* parent = nullptr, const char* name = nullptr,
                     Qt::WindowFlags flags = {});
    ~userLFO() override;

    CTextSlider* TotSteps = nullptr;
    CPopup* SlopeComboBox = nullptr;
    // The knob and the value field of step n at index n - 1.
    std::array<CDial*, 16> m_Step{};
    std::array<CTextSlider*, 16> stepVal{};
    CPopup* templateComboBox = nullptr;
    COnOffButton* ResetButton = nullptr;
    CUserLFO* m_UserLFOGraph = nullptr;

public Q_SLOTS:
    void connectMemAPI() override;
    virtual void onEnterCompareMode(bool bEntering);
    virtual void slotTemplateButton();
    void initComboBoxesFromMemAPI() override;
    virtual void resetDefaults();
    virtual void slotTemplateChange(int iVal);
    virtual void stepsChanged(int iVal);

protected Q_SLOTS:
    void languageChange() override;

protected:
    void init();
};
