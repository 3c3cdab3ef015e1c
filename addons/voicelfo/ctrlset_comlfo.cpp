#include "ctrlset_comlfo.h"

#include "commonlfo.h"
#include "controlutilities.h"
#include "ctrlset_comlforows.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "resultcodes.h"
#include "simplenotifier.h"
#include "textslider.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>

namespace Form = NS_CtrlSetComLFOForm;

namespace {

// The bit fields of an element that the switch matrices show.
const char* const kControllerSetField = "FEkNormalElement/kNrmElmCtrlBoxSw";
const char* const kLFOField = "FEkNormalElement/kNrmElmLFOBoxSw";
const char* const kTempoSync = "FEkNormalCommonLFO/kNrmComLFOTempoSync";

// The speed fields: one shown while tempo sync is off, the other while it is on.
const char* const kSpeedField = "CCtrlDepth_7_4";
const char* const kTempoSpeedField = "CCtrlDepth_7_4_2";

// MIDI output held back for the life of the object, however the scope is left.
class TSuppressedMIDI {
public:
    explicit TSuppressedMIDI(IQuarnVoiceData& data) : m_data(data) { m_data.suppressMIDI(true); }
    ~TSuppressedMIDI() { m_data.suppressMIDI(false); }
    TSuppressedMIDI(const TSuppressedMIDI&) = delete;
    TSuppressedMIDI& operator=(const TSuppressedMIDI&) = delete;

private:
    IQuarnVoiceData& m_data;
};

// The form as the add-on's frame builds it.
const TCtrlSetFormDescription kDescription = {
    Form::kContext, Form::kFormSize, Form::kBackground,
    "Voice Editor for Quarn ZT 6/7/8 - Normal -Init Voice - CtrlSet/Common LFO", &Form::rows,
    &Form::classDefaults, &Form::focusChain};

} // namespace

CtrlSet_ComLFO::CtrlSet_ComLFO(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CCtrlSetForm(parent, name, flags, kDescription), m_ctrlSetSwitches(Form::kControllerSets),
      m_lfoSwitches(Form::kLFODestinations)
{
    if (auto* userLFO = member<QAbstractButton>(QString::fromLatin1(Form::kUserLFOButton))) {
        connect(userLFO, &QAbstractButton::clicked, this,
                &CtrlSet_ComLFO::cOnOffButtonUserLFO_clicked);
        NS_Utilities::keepOpenerLook(userLFO);
    }
    init();
}

CtrlSet_ComLFO::~CtrlSet_ComLFO() = default;

void CtrlSet_ComLFO::init()
{
    m_CommonLFOGraph = new CCommonLFO(this, nullptr);
    m_CommonLFOGraph->setGeometry(Form::kGraphGeometry);
    m_CommonLFOGraph->show();
    for (int element = 1; element <= Form::kElements; ++element) {
        for (int set = 1; set <= Form::kControllerSets; ++set)
            m_ctrlSetSwitches.setSwitch(element - 1, set - 1,
                                        member<QAbstractButton>(
                                            Form::controllerSetSwitchName(element, set)));
        for (int destination = 1; destination <= Form::kLFODestinations; ++destination)
            m_lfoSwitches.setSwitch(element - 1, destination - 1,
                                    member<QAbstractButton>(
                                        Form::lfoSwitchName(element, destination)));
    }
    m_bAcceptSwitchChanges = false;
}

void CtrlSet_ComLFO::bindSwitchField(CSwitchMatrix& matrix, const char* address, const char* slot)
{
    IMemAPI* api = memapi();
    for (int element = 0; element < CSwitchMatrix::kElements; ++element) {
        // A window bound again drops the notifiers of the console it had.
        if (CSimpleNotifier* old = matrix.notifier(element)) {
            matrix.setNotifier(element, nullptr);
            delete old;
        }
        auto* notifier = new CSimpleNotifier(this, nullptr);
        // Server channel e: the element address reaches element e + 1.
        CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), element, slot, notifier);
        matrix.setNotifier(element, notifier);
    }
}

void CtrlSet_ComLFO::connectMemAPI()
{
    IMemAPI* api = memapi();
    if (!api)
        return;
    m_CommonLFOGraph->connectMemAPI();
    bindSwitchField(m_ctrlSetSwitches, kControllerSetField, SLOT(updateCtrlSetButtons(int)));
    bindSwitchField(m_lfoSwitches, kLFOField, SLOT(updateCommonLFOButtons(int)));
    updateCommonLFOButtons(0);
    updateCtrlSetButtons(0);
    // Element by element, bit by bit.
    for (int element = 0; element < CSwitchMatrix::kElements; ++element) {
        for (int bit = 0; bit < m_ctrlSetSwitches.bits(); ++bit)
            if (QAbstractButton* button = m_ctrlSetSwitches.switchAt(element, bit))
                connect(button, &QAbstractButton::toggled, this,
                        &CtrlSet_ComLFO::buttonPressedCtrlSet, Qt::UniqueConnection);
    }
    for (int element = 0; element < CSwitchMatrix::kElements; ++element) {
        for (int bit = 0; bit < m_lfoSwitches.bits(); ++bit)
            if (QAbstractButton* button = m_lfoSwitches.switchAt(element, bit))
                connect(button, &QAbstractButton::toggled, this, &CtrlSet_ComLFO::buttonPressedLFO,
                        Qt::UniqueConnection);
    }
    // A child of the window, so that it stops watching tempo sync when the window goes.
    delete m_TempoSyncNotifier;
    m_TempoSyncNotifier = new CSimpleNotifier(this, nullptr);
    CSimpleNotifier::Create(*api, this, QString::fromLatin1(kTempoSync), 0, SLOT(slotEmpty(int)),
                            m_TempoSyncNotifier);
    initComboBoxesFromMemAPI();
    const struct {
        const char* signal;
        const char* slot;
    } consoleSignals[] = {
        {"2enterCompareMode(bool)", "1OnEnterCompareMode(bool)"},
        {"2editVoiceNameChanged(const QString&, int)", "1OnEditVoiceNameChanged(const QString&, int)"},
        {"2onDirty(bool)", "1OnDirty(bool)"},
        {"2voiceStored(int,int)", "1OnVoiceStored(int,int)"},
        {"2editBufferLoaded(short, short)", "1OnEditBufferLoaded(short, short)"},
    };
    for (const auto& connection : consoleSignals)
        if (api->MAPI_signalSlot(connection.signal, this, connection.slot, true) != KtResult::Ok)
            qWarning().noquote() << "CtrlSet_ComLFO: no connection of" << connection.signal + 1;
    if (IQuarnVoiceData* data = voiceDataOf(api)) {
        data->ObserveEditVoiceName();
        OnEditBufferLoaded(-1, -1);
        OnEnterCompareMode(data->compareMode());
    }
    m_bAcceptSwitchChanges = true;
    UpdateCaption();
}

void CtrlSet_ComLFO::OnDirty(bool) { UpdateCaption(); }
void CtrlSet_ComLFO::OnVoiceStored(int, int) { UpdateCaption(); }
void CtrlSet_ComLFO::OnEditVoiceNameChanged(const QString&, int) { UpdateCaption(); }

void CtrlSet_ComLFO::updateCtrlSetButtons(int) { m_ctrlSetSwitches.refresh(m_bAcceptSwitchChanges); }
void CtrlSet_ComLFO::updateCommonLFOButtons(int) { m_lfoSwitches.refresh(m_bAcceptSwitchChanges); }
void CtrlSet_ComLFO::buttonPressedCtrlSet(int) { m_ctrlSetSwitches.write(m_bAcceptSwitchChanges); }
void CtrlSet_ComLFO::buttonPressedLFO(int) { m_lfoSwitches.write(m_bAcceptSwitchChanges); }

// "Normal - <voice name> - CtrlSet/ComLFO" (the name without its padding), with "*" while the edit buffer differs from its
// stored voice. Without the console's voice data the caption stays as it is.
void CtrlSet_ComLFO::UpdateCaption()
{
    IQuarnVoiceData* data = voiceDataOf(memapi());
    if (!data)
        return;
    int type = 0;
    QString typeText;
    data->getEditVoiceType(type, typeText);
    QString caption = typeText + QStringLiteral(" - ") + editVoiceTitleName(*data) +
                      QStringLiteral(" - ") +
                      QCoreApplication::translate("@default", "CtrlSet/ComLFO");
    if (data->isEditBufferDirty())
        caption += QCoreApplication::translate("@default", "*");
    setWindowTitle(caption);
}

// Switches and selectors are locked while comparing; the user LFO button and the graph stay
// usable (the graph refuses drags by itself).
void CtrlSet_ComLFO::OnEnterCompareMode(bool bEntering)
{
    CCtrlSetForm::OnEnterCompareMode(bEntering);
    if (auto* userLFO = member(QString::fromLatin1(Form::kUserLFOButton)))
        userLFO->setEnabled(true);
    m_CommonLFOGraph->setEnabled(true);
    m_CommonLFOGraph->update();
}

// A new edit buffer: tempo sync is written over with its other state and back, which makes the
// console apply what depends on it, without MIDI and without changing the edit buffer's
// modified state (the document stays marked modified).
void CtrlSet_ComLFO::OnEditBufferLoaded(short, short)
{
    IQuarnVoiceData* data = voiceDataOf(memapi());
    if (!data || !m_TempoSyncNotifier)
        return;
    TSuppressedMIDI silent(*data);
    const bool dirty = data->isEditBufferDirty();
    const int value = m_TempoSyncNotifier->getValue();
    m_TempoSyncNotifier->setValue(value == 0 ? 1 : 0);
    m_TempoSyncNotifier->setValue(value);
    data->setEditBufferDirty(dirty);
}

// Tempo sync decides which of the two speed fields is shown.
void CtrlSet_ComLFO::slotEmpty(int)
{
    auto* tempoSpeed = member<CTextSlider>(QString::fromLatin1(kTempoSpeedField));
    auto* speed = member<CTextSlider>(QString::fromLatin1(kSpeedField));
    if (tempoSpeed)
        tempoSpeed->process(nullptr, 0, 0);
    if (speed)
        speed->process(nullptr, 0, 0);
    if (tempoSpeed)
        tempoSpeed->forceUpdate();
}

void CtrlSet_ComLFO::cOnOffButtonUserLFO_clicked() { openUserLFOEditor(); }
