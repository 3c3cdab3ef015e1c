#pragma once
// The voice edit window: three stacked pages (normal, drum and expansion-board voice) built from
// the form's rows. It shows the page of the edit buffer's voice type and keeps it in step with
// the console: names, category pictures, selector lists, the arpeggio label, the compare look
// and the caption. Clicks that ask for other editors leave as signals. The add-on's window class
// derives from it and supplies the console. GUI thread only.

#include "formbuilder.h"
#include "selectorlists.h"
#include "imemapi.h"
#include "memproxy.h"

#include <QWidget>

#include <array>

class CHotspotLabel;
class CPopup;
class CNameEditor;
class CSimpleNotifier;
class IQuarnVoiceData;
class QToolBar;

class VoiceEdit : public QWidget {
    Q_OBJECT
public:
    // The voice types, which are also the ids of the stacked pages.
    enum VoiceType { NormalVoice = 0, DrumVoice = 1, BoardVoice = 2, VoiceTypes = 3 };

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

    // The voice type whose page is raised.
    int currentVoiceType() const { return m_currentVoiceType; }
    // Whether a change of the board voice renames the voice.
    bool voiceSyncEnabled() const { return m_voiceSyncEnabled; }

    virtual void destroy() {}
    virtual void OnClose() {}
    virtual void MonitorProgress();
    virtual IMemAPI* memapi() const;
    virtual void connectMemAPI();
    virtual void UpdateUI();
    virtual QToolBar* GetAppToolBar();
    virtual void syncPlugVoice();
    // Puts a backslash in place of every yen sign the user types.
    virtual void OnNameEditorTextChangedImpl(CNameEditor* editor, const QString& text);

    // Fills every selector and pull-down menu of the page with its list from the console.
    void initComboBoxesFromMemAPI(int page);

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
    // board: the board selector's index minus 1 (the first entry, no board, gives -1).
    void pluginNativeParamClick(const QString& boardName, int boardIndex);
    void pluginBoardChanged(const QString& boardName, int boardIndex);

public Q_SLOTS:
    virtual void languageChange();
    virtual void slotEmpty(int) {}

    // The console's notifications.
    virtual void OnEnterCompareMode(bool on);
    virtual void OnEditBufferLoaded(short category, short voice);
    virtual void OnEditVoiceNameChanged(const QString& name, int type);
    virtual void OnDirty(bool) { UpdateUI(); }
    virtual void OnVoiceStored(int, int) { UpdateUI(); }
    virtual void UpdateCaption();

    // Parameters the window follows.
    virtual void voiceCategoryChangedNormal(int value);
    virtual void voiceCategoryChangedDrum(int value);
    virtual void voiceCategoryChangedPlugin(int value);
    virtual void microTuningScaleChanged(int value);
    virtual void arpChangedNormal(int value);
    virtual void arpChangedDrum(int value);
    virtual void arpChangedPlugin(int value);
    virtual void phraseChangedNormal(int value);
    virtual void phraseChangedDrum(int value);
    virtual void phraseChangedPlugin(int value);
    virtual void OnARPBankChangedNormal(int value);
    virtual void OnARPBankChangedDrum(int value);
    virtual void OnARPBankChangedPlugin(int value);
    virtual void routingSelectNormal_valueChanged(int value);
    virtual void routingSelectDrum_valueChanged(int value);
    virtual void routingSelectPlugin_valueChanged(int value);
    virtual void arpChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label);
    virtual void phraseChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label);

    // Name editing.
    virtual void cNameEditor_textChanged();
    virtual void cNameEditor_abortChanged();
    virtual void OnNameEditorNormalTextChanged(const QString& text);
    virtual void OnNameEditorDrumTextChanged(const QString& text);
    virtual void OnNameEditorPluginTextChanged(const QString& text);

    // The expansion-board voice selection.
    virtual void butt_native_param_clicked();
    virtual void PlugBoardChanged(int board);
    virtual void PlugVoiceChanged(int voice);
    virtual void PlugMSBChanged(int);
    virtual void PlugLSBChanged(int);

    // The on-screen keyboards: note on and note off on the instrument's MIDI channel.
    virtual void kbdOn(int note);
    virtual void kbdOff(int note);

    // Clicks that ask for another editor, relayed as the window's signals.
    virtual void cHotspotLabelArpeggioBankType_hotspotClicked() { emit openArpeggioSelect(); }
    virtual void cHotspotLabelAuditionPhraseNormal_hotspotClicked() { emit openPhraseListNormal(); }
    virtual void cHotspotLabelAuditionPhraseDrum_hotspotClicked() { emit openPhraseListDrum(); }
    virtual void cHotspotLabelAuditionPhrasePlugin_hotspotClicked() { emit openPhraseListPlugin(); }
    virtual void butt_normal_elt_1_clicked() { emit detailClick(1); }
    virtual void butt_normal_elt_2_clicked() { emit detailClick(2); }
    virtual void butt_normal_elt_3_clicked() { emit detailClick(3); }
    virtual void butt_normal_elt_4_clicked() { emit detailClick(4); }
    virtual void butt_plugin_details_clicked() { emit pluginDetailClick(); }
    virtual void cOnOffButtonKeyDrum_clicked() { emit openDrumKeyEditor(); }
    virtual void cOnOffButtonCtrlDrum_clicked() { emit clickDrumCtrlSet(); }
    virtual void cOnOffButtonCtrlPlugin_clicked() { emit clickPluginCtrlSet(); }

protected:
    // Places the keyboards, hides and unbinds the controls that are not in use, connects the
    // detail buttons to the window's signals and sets the keyboard focus order.
    void init();

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    using TNotifiers = std::array<CSimpleNotifier*, VoiceTypes>;
    // The selectors of the board voice, each depending on the one before.
    enum class BoardList { BankMSB, BankLSB, Voice };
    static constexpr BoardList kBoardLists[] = {BoardList::BankMSB, BoardList::BankLSB,
                                                BoardList::Voice};

    IQuarnVoiceData* voiceData() const;
    CNameEditor* nameEditor(int type) const;
    CHotspotLabel* arpeggioLabel(int type) const;
    CHotspotLabel* phraseLabel(int type) const;
    // The page's sub-category list and category picture for a main category.
    void showCategory(int type, int value);
    void showRouting(int type, int value);
    // Sends one note message of the keyboards.
    void sendNote(int status, int note);
    CPopup* boardSelector(BoardList list) const;
    // Refills a bank or voice selector from the board the console holds.
    void refillBoardList(BoardList list);
    // Whether the console holds a board (the board selector is not at "no board").
    bool boardSelected() const;
    // Whether it holds a board whose bank lists are not empty.
    bool boardHasVoices() const;
    // The display text of a value of a bound control's parameter.
    QString displayText(TMemProxy* control, int value) const;

    NS_Forms::TFormWidgets m_form;

    std::array<QString, VoiceTypes> m_voiceNames;
    int m_currentVoiceType = NormalVoice;
    int m_boardSelectionPending = 1;
    int m_cachedBoardSelection = -1;
    bool m_voiceSyncEnabled = true;
    bool m_nameEditBusy = false;

    TNotifiers m_categoryNotifiers{};
    TNotifiers m_arpTypeNotifiers{};
    TNotifiers m_phraseNotifiers{};
    TNotifiers m_subCategoryNotifiers{};
    CSimpleNotifier* m_tuningScaleNotifier = nullptr;
    CSimpleNotifier* m_tuningRootNotifier = nullptr;
    CSimpleNotifier* m_boardTypeNotifier = nullptr;
};
