#pragma once
// The drum key editor's form: the parameters of one key of a drum voice (pitch, filter,
// amplitude, pan, sends, EQ, assign and insertion-effect routing, its wave or voice) and an
// on-screen keyboard over the voice's 73 keys (notes 24 to 96) that plays a key to the
// instrument and makes it the console's current drum key. Every control uses an "FE" address,
// relative to the form's server channel: the current key, 0 to 72. The form itself has no
// console (memapi() is null); the editor window class supplies it.
//
// The form keeps a safe state where the console cannot be edited through it: without a drum
// voice in the edit buffer the controls, graphs and keyboard are disabled and a key press
// selects nothing.

#include "formbuilder.h"

#include <QWidget>

class CEnvelopeEdit;
class CEQEdit;
class CFilterEdit;
class CKeyboard;
class CSimpleNotifier;
class IMemAPI;
class IQuarnVoiceData;
class QLabel;

class DrumKey : public QWidget {
    Q_OBJECT
public:
    // The voice's keys: server channels 0 to 72 for notes 24 to 96.
    static constexpr int kLowNote = 24;
    static constexpr int kHighNote = 96;
    static constexpr int kKeys = kHighNote - kLowNote + 1;
    // The edit voice type of a drum voice (IQuarnVoiceData::getEditVoiceType).
    static constexpr int kDrumVoiceType = 1;

    explicit DrumKey(QWidget* parent = nullptr, const char* name = nullptr,
                     Qt::WindowFlags flags = {});
    ~DrumKey() override;

    // Gives every pull-down menu and selector its value list from the console.
    virtual void initComboBoxesFromMemAPI();
    virtual IMemAPI* memapi() const;

    // The form's widget of a row, by object name.
    QWidget* member(const QString& name) const { return m_form.widget(name); }
    template <class T> T* member(const QString& name) const
    {
        return qobject_cast<T*>(m_form.widget(name));
    }
    // Rows whose build went wrong (unknown classes, pictures, settings); empty when all is well.
    const NS_Forms::TFormWidgets& formWidgets() const { return m_form; }

    CFilterEdit* filterGraph = nullptr;
    CEQEdit* eqGraph = nullptr;
    CEnvelopeEdit* ampEGGraph = nullptr;
    CSimpleNotifier* waveNumberNotifier = nullptr;
    CSimpleNotifier* waveTypeNotifier = nullptr;
    CSimpleNotifier* voiceNumberNotifier = nullptr;
    CSimpleNotifier* eqTypeNotifier = nullptr;
    CSimpleNotifier* insEffSwitchNotifier = nullptr;
    CSimpleNotifier* alternateGroupNotifier = nullptr;

    // The drum key the form is bound to (0 to 72); -1 before it is connected to a console.
    int boundKey() const { return m_boundKey; }
    // Whether the form is in its safe state (no drum voice to edit).
    bool isSafeState() const { return m_safeState; }

public Q_SLOTS:
    // Binds the form to the console's current drum key: the keyboard, the notifiers, the
    // console's signals. Once only: a later call finds the keyboard and changes nothing.
    virtual void connectMemAPI();
    virtual void waveTypeChanged(int);
    virtual void waveChanged(int);
    virtual void voiceChanged(int);
    virtual void eqTypeChanged(int);
    virtual void outputChanged(int);
    virtual void cHotspotLabelDrumKeyWave_hotspotClicked();
    virtual void cHotspotLabelDrumKeyVoiceType_hotspotClicked();
    virtual void CPullDownMenuDrumKeyWaveType_valueChanged(int type);
    virtual void CPullDownMenuDrumKeyKeyOutput_valueChanged(int) {}
    // A key pressed on the keyboard: the note to the instrument, the key becomes current and
    // the form is rebound to it.
    virtual void kbdOn(int note);
    virtual void kbdOff(int note);
    virtual void slotDetailButtonClicked();
    virtual void OnEnterCompareMode(bool entering);
    // Another voice in the edit buffer: the form leaves or enters its safe state.
    virtual void OnEditBufferLoaded(short, short);
    virtual void alternateGroupChanged(int) {}
    virtual void languageChange();

Q_SIGNALS:
    void openWaveSelect();
    void openVoiceSelect();
    void detailClick();

protected:
    void init();
    // Keeps the live captions with their controls.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IQuarnVoiceData* voiceData() const;
    CKeyboard* keyboard() const;
    bool drumVoiceEdited() const;
    // Binds every control, graph and notifier to key k and shows its note.
    void bindKey(int key);
    // Enables or disables what edits the key, after the edit buffer's voice type.
    void updateSafeState();
    void setGraphsEnabled(bool enabled);
    void layFocusChain();
    int notifierValue(const CSimpleNotifier* notifier) const;
    bool isSend(const QObject* widget) const;
    // Whether the key bypasses the insertion effects (or nothing says otherwise yet).
    bool sendsReachTheEffects() const;

    NS_Forms::TFormWidgets m_form;
    int m_boundKey = -1;
    bool m_safeState = true;
};
