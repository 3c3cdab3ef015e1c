#pragma once
// The voice edit window: three stacked pages (normal, drum and expansion-board voice) built from
// the form's rows. The add-on's window class derives from it and supplies the console.

#include "formbuilder.h"

#include <QWidget>

class IMemAPI;
class QToolBar;

class VoiceEdit : public QWidget {
    Q_OBJECT
public:
    // Without a name the window is called "VoiceEdit".
    explicit VoiceEdit(QWidget* parent = nullptr, const char* name = nullptr,
                       Qt::WindowFlags flags = {});
    ~VoiceEdit() override;

    // A widget of the form by its object name, when it is of class T.
    template <class T = QWidget>
    T* member(const QString& name) const
    {
        return qobject_cast<T*>(m_form.widget(name));
    }
    // What the build of the rows reported (classes missing, pictures unknown, faults).
    const NS_Forms::TFormWidgets& form() const { return m_form; }

    virtual IMemAPI* memapi() const;
    virtual void connectMemAPI();
    virtual void UpdateUI();
    virtual void MonitorProgress();
    virtual QToolBar* GetAppToolBar();

Q_SIGNALS:
    void openArpeggioSelect();
    void openDrumKeyEditor();
    void openPhraseListNormal();
    void openPhraseListDrum();
    void openPhraseListPlugin();
    void detailClick(int element);
    void pluginDetailClick();
    void clickDrumCtrlSet();
    void clickPluginCtrlSet();
    void launchStoreDialog();
    void normalDetailPortaClick();
    void normalDetailArpegClick();
    void normalDetailInsEffAClick();
    void normalDetailInsEffBClick();
    void normalDetailReverbClick();
    void normalDetailChorusClick();
    void normalDetailCtrlSetClick();
    void pluginDetailArpegClick();
    void pluginDetailInsEffAClick();
    void pluginDetailInsEffBClick();
    void pluginDetailReverbClick();
    void pluginDetailChorusClick();
    void pluginDetailCtrlSetClick();
    void drumDetailArpegClick();
    void drumDetailInsEffAClick();
    void drumDetailInsEffBClick();
    void drumDetailReverbClick();
    void drumDetailChorusClick();
    void drumDetailCtrlSetClick();
    void pluginNativeParamClick(const QString& boardName, int boardIndex);
    void pluginBoardChanged(const QString& boardName, int boardIndex);

public Q_SLOTS:
    virtual void languageChange();

    // Clicks that ask for another editor, relayed as the window's signals.
    void cHotspotLabelArpeggioBankType_hotspotClicked() { emit openArpeggioSelect(); }
    void cHotspotLabelAuditionPhraseNormal_hotspotClicked() { emit openPhraseListNormal(); }
    void cHotspotLabelAuditionPhraseDrum_hotspotClicked() { emit openPhraseListDrum(); }
    void cHotspotLabelAuditionPhrasePlugin_hotspotClicked() { emit openPhraseListPlugin(); }
    void butt_normal_elt_1_clicked() { emit detailClick(1); }
    void butt_normal_elt_2_clicked() { emit detailClick(2); }
    void butt_normal_elt_3_clicked() { emit detailClick(3); }
    void butt_normal_elt_4_clicked() { emit detailClick(4); }
    void butt_plugin_details_clicked() { emit pluginDetailClick(); }
    void cOnOffButtonKeyDrum_clicked() { emit openDrumKeyEditor(); }
    void cOnOffButtonCtrlDrum_clicked() { emit clickDrumCtrlSet(); }
    void cOnOffButtonCtrlPlugin_clicked() { emit clickPluginCtrlSet(); }

    // The run-time behaviour of these (names, routing, the board selection) is not built yet:
    // they exist so that the form's connections are made.
    virtual void routingSelectNormal_valueChanged(int) {}
    virtual void routingSelectDrum_valueChanged(int) {}
    virtual void routingSelectPlugin_valueChanged(int) {}
    virtual void cNameEditor_textChanged() {}
    virtual void cNameEditor_abortChanged() {}
    virtual void OnNameEditorNormalTextChanged(const QString&) {}
    virtual void OnNameEditorDrumTextChanged(const QString&) {}
    virtual void OnNameEditorPluginTextChanged(const QString&) {}
    virtual void butt_native_param_clicked() {}
    virtual void PlugBoardChanged(int) {}
    virtual void PlugVoiceChanged(int) {}
    virtual void PlugMSBChanged(int) {}
    virtual void PlugLSBChanged(int) {}

protected:
    // Hides and unbinds the controls that are not in use, connects the detail buttons to the
    // window's signals and sets the keyboard focus order.
    void init();

private:
    NS_Forms::TFormWidgets m_form;
};
