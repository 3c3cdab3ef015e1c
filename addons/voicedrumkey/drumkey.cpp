#include "drumkey.h"

#include "controlutilities.h"
#include "drumkeyrows.h"
#include "envelopeedit.h"
#include "eqedit.h"
#include "filteredit.h"
#include "hotspotlabel.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "keyboard.h"
#include "quarnutils.h"
#include "selectorlists.h"
#include "simplenotifier.h"
#include "voicetext.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QDebug>
#include <QLabel>

namespace {

// The wave type of a key that plays a voice rather than a wave.
constexpr int kVoiceWaveType = 1;
const QLatin1String kNoteLabel("DrumKeyNoteLabel");
const QLatin1String kWaveLabel("cHotspotLabelDrumKeyWave");
const QLatin1String kVoiceLabel("cHotspotLabelDrumKeyVoiceType");
const QLatin1String kOutputSelector("CPullDownMenuDrumKeyOutput");
// The key's sends to the system effects.
constexpr const char* kSends[] = {"DrumKeyReverb", "DrumKeyChorus"};

bool isKey(int key) { return key >= 0 && key < DrumKey::kKeys; }

} // namespace

DrumKey::DrumKey(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DrumKey"));
    setMinimumSize(NS_DrumKeyForm::kWindowSize);
    setMaximumSize(NS_DrumKeyForm::kWindowSize);
    setBaseSize(0, 0);
    setMouseTracking(false);
    // The builder sets the texts and named addresses after the widgets.
    m_form = NS_Forms::CFormBuilder(NS_Forms::formClasses(), NS_DrumKeyForm::classDefaults(),
                                    NS_DrumKeyForm::kContext)
                 .build(this, NS_DrumKeyForm::rows());
    for (const QString& fault : std::as_const(m_form.faults))
        qWarning().noquote() << "DrumKey:" << fault;
    languageChange();
    resize(minimumSizeHint().expandedTo(NS_DrumKeyForm::kWindowSize));
    for (const QString& failure : NS_Forms::CFormBuilder::makeConnections(
             m_form, this, NS_DrumKeyForm::connections()))
        qWarning().noquote() << "DrumKey: no connection" << failure;
    layFocusChain();
    init();
}

DrumKey::~DrumKey() = default;

void DrumKey::languageChange()
{
    setWindowTitle(QCoreApplication::translate(NS_DrumKeyForm::kContext, "Drum Key Editor"));
}

void DrumKey::init()
{
    waveNumberNotifier = nullptr;
    waveTypeNotifier = nullptr;
    voiceNumberNotifier = nullptr;
    eqTypeNotifier = nullptr;
    insEffSwitchNotifier = nullptr;
    alternateGroupNotifier = nullptr;

    eqGraph = new CEQEdit(CEQEdit::DrumKey, this, "drumkey_eq_edit");
    eqGraph->setGeometry(484, 200, 142, 74);
    eqGraph->setNamedAddress(QStringLiteral("FEkDrumKeyEQ/kDrmKeyEQType"));
    ampEGGraph = new CEnvelopeEdit(CEnvelopeEdit::DrumKeyAmplitudeEnvelope, this,
                                   "drumkey_amplitudeEG_edit");
    ampEGGraph->setGeometry(324, 200, 142, 74);
    filterGraph = new CFilterEdit(this, "drumkey_filter_graph");
    filterGraph->setGeometry(164, 200, 142, 74);
    filterGraph->setFilterType(CFilterEdit::DrumKey);

    // The key's output selection is never shown or bound.
    if (QWidget* output = member(kOutputSelector)) {
        QMetaObject::invokeMethod(output, "setNamedAddress", Qt::DirectConnection,
                                  Q_ARG(QString, QString()));
        output->hide();
    }
    if (QWidget* outputPicture = member(QStringLiteral("cPixmapSwitcherOutput")))
        outputPicture->hide();
    for (const QString& name : {QString(kWaveLabel), QString(kVoiceLabel)}) {
        if (auto* label = member<CHotspotLabel>(name))
            label->setHotButtons(Qt::LeftButton | Qt::RightButton);
    }
    // A caption shows while its control shows, whoever shows or hides the control (the routing
    // rule here, the console's refresh by the key's wave type).
    for (const NS_DrumKeyForm::TLiveCaption& live : NS_DrumKeyForm::liveCaptions()) {
        QWidget* control = member(QString::fromLatin1(live.control));
        QWidget* caption = member(QString::fromLatin1(live.caption));
        if (!control || !caption)
            continue;
        control->installEventFilter(this);
        caption->setVisible(!control->isHidden());
    }
    // Nothing to edit until a console with a drum voice is connected.
    updateSafeState();
}

bool DrumKey::eventFilter(QObject* watched, QEvent* event)
{
    // A refresh shows a control its parameter allows; a send stays hidden all the same while
    // the key goes through an insertion effect.
    if (event->type() == QEvent::ShowToParent && isSend(watched) && !sendsReachTheEffects()) {
        static_cast<QWidget*>(watched)->hide();
        return false;
    }
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        for (const NS_DrumKeyForm::TLiveCaption& live : NS_DrumKeyForm::liveCaptions()) {
            if (watched != member(QString::fromLatin1(live.control)))
                continue;
            if (QWidget* caption = member(QString::fromLatin1(live.caption)))
                caption->setVisible(event->type() == QEvent::ShowToParent);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DrumKey::layFocusChain()
{
    // Qt leaves a widget that takes no focus (the radio buttons that are off) where it is and
    // would break the chain there: the chain runs through the others.
    QStringList focusable;
    for (const QString& name : NS_DrumKeyForm::focusChain()) {
        if (QWidget* widget = member(name); widget && widget->focusPolicy() != Qt::NoFocus)
            focusable << name;
    }
    NS_Forms::CFormBuilder::setFocusChain(m_form, focusable);
}

IMemAPI* DrumKey::memapi() const
{
    return nullptr;
}

IQuarnVoiceData* DrumKey::voiceData() const
{
    return voiceDataOf(memapi());
}

CKeyboard* DrumKey::keyboard() const
{
    return findChild<CKeyboard*>(QString(), Qt::FindDirectChildrenOnly);
}

bool DrumKey::drumVoiceEdited() const
{
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return false;
    int type = -1;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    return type == kDrumVoiceType;
}

int DrumKey::notifierValue(const CSimpleNotifier* notifier) const
{
    return notifier ? notifier->getValue() : 0;
}

void DrumKey::initComboBoxesFromMemAPI()
{
    NS_SelectorLists::fillSelectorsFromMemAPI(this, memapi());
}

void DrumKey::connectMemAPI()
{
    IMemAPI* api = memapi();
    IQuarnVoiceData* data = voiceData();
    // A kept window opened again is connected already.
    if (!api || !data || keyboard())
        return;
    int key = data->getCurrDrumKeyChannel();
    if (!isKey(key)) {
        // A current key outside the voice names no key's parameters: the first key stands in,
        // and the console follows so that the selectors it opens edit the same key.
        key = 0;
        data->setCurrDrumKeyChannel(key);
    }
    api->MAPI_assignServer(this, key);
    m_boundKey = key;

    auto* keys = new CKeyboard(this, NS_DrumKeyForm::kKeyboardPicture);
    keys->setGeometry(NS_DrumKeyForm::kKeyboardRect);
    keys->setCursor(Qt::PointingHandCursor);
    keys->setFocusPolicy(Qt::StrongFocus);
    keys->selectionMode = true;
    keys->lowKey = kLowNote;
    keys->highKey = kHighNote;
    connect(keys, &CKeyboard::keyOn, this, &DrumKey::kbdOn);
    connect(keys, &CKeyboard::keyOff, this, &DrumKey::kbdOff);
    keys->setKeyDown(key + kLowNote);
    // The keyboard heads the focus chain; the chain is laid again behind it.
    if (QWidget* first = member(NS_DrumKeyForm::focusChain().constFirst()))
        QWidget::setTabOrder(keys, first);
    layFocusChain();
    keys->show();
    if (auto* label = member<QLabel>(kNoteLabel))
        label->setText(CKeyboard::NoteName(key + kLowNote));

    // Each notifier is the form's member before it is bound, so its first report (made while it
    // is bound) reaches a slot that can read it.
    const auto create = [&](CSimpleNotifier*& notifier, const char* address, const char* slot) {
        notifier = new CSimpleNotifier(this, nullptr);
        CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), key, slot, notifier);
    };
    create(waveNumberNotifier, "FEkDrumKey/kDrmKeyWaveNumber", SLOT(waveChanged(int)));
    create(waveTypeNotifier, "FEkDrumKey/kDrmKeyWaveType", SLOT(waveTypeChanged(int)));
    create(voiceNumberNotifier, "FEkDrumKey/kDrmKeyVoiceNumber", SLOT(voiceChanged(int)));
    create(eqTypeNotifier, "FEkDrumKeyEQ/kDrmKeyEQType", SLOT(eqTypeChanged(int)));
    create(insEffSwitchNotifier, "FEkDrumKey/kDrmKeyInsEffSwitch", SLOT(outputChanged(int)));
    create(alternateGroupNotifier, "FEkDrumKey/kDrmKeyAlternateGroup",
           SLOT(alternateGroupChanged(int)));

    if (auto* detail = member<QAbstractButton>(QStringLiteral("cOnOffButtonDrumKeyDetail"))) {
        connect(detail, &QAbstractButton::clicked, this, &DrumKey::slotDetailButtonClicked);
        NS_Utilities::keepOpenerLook(detail);
    }
    api->MAPI_signalSlot("2editBufferLoaded(short, short)", this,
                         "1OnEditBufferLoaded(short, short)", true);
    api->MAPI_signalSlot("2enterCompareMode(bool)", this, "1OnEnterCompareMode(bool)", true);

    CPullDownMenuDrumKeyWaveType_valueChanged(notifierValue(waveTypeNotifier));
    updateSafeState();
    OnEnterCompareMode(data->compareMode());
}

void DrumKey::bindKey(int key)
{
    IMemAPI* api = memapi();
    if (!api || !isKey(key))
        return;
    m_boundKey = key;
    if (auto* label = member<QLabel>(kNoteLabel))
        label->setText(CKeyboard::NoteName(key + kLowNote));
    api->MAPI_assignServer(this, key);
}

void DrumKey::kbdOn(int note)
{
    IQuarnVoiceData* data = voiceData();
    if (!memapi() || !data)
        return;
    // Only a key of the voice, and only while a drum voice is edited, becomes current.
    const int key = note - kLowNote;
    if (!isKey(key) || !drumVoiceEdited())
        return;
    CKeyboard::sendNote(memapi(), 0x90, note);
    data->setCurrDrumKeyChannel(key);
    bindKey(key);
    data->flush(false);
    // The refresh of the whole window shows every control again: the routing rule again.
    outputChanged(0);
    OnEnterCompareMode(data->compareMode());
}

void DrumKey::kbdOff(int note)
{
    if (note < kLowNote || note > kHighNote || !drumVoiceEdited())
        return;
    CKeyboard::sendNote(memapi(), 0x80, note);
}

void DrumKey::waveTypeChanged(int)
{
    IMemAPI* api = memapi();
    if (!api)
        return;
    if (IQuarnVoiceData* data = voiceData()) {
        const int key = data->getCurrDrumKeyChannel();
        // The console's key, when it names one of the voice's; else the form stays where it is.
        bindKey(isKey(key) ? key : m_boundKey);
        data->flush(false);
        outputChanged(0);
    }
    // The value texts of the pop-ups depend on the wave type.
    initComboBoxesFromMemAPI();
    waveChanged(0);
}

void DrumKey::waveChanged(int)
{
    IMemAPI* api = memapi();
    if (!api || !waveNumberNotifier || !waveNumberNotifier->memAPIReady())
        return;
    QString text;
    api->MAPI_getDisplayStringForValue(waveNumberNotifier->channel, 0, &text, nullptr,
                                       waveNumberNotifier->getValue(), 0,
                                       waveNumberNotifier->element, waveNumberNotifier->param);
    if (auto* label = member<CHotspotLabel>(kWaveLabel))
        label->setText(text);
}

void DrumKey::voiceChanged(int)
{
    IQuarnVoiceData* data = voiceData();
    if (!memapi() || !voiceNumberNotifier || !data)
        return;
    if (auto* label = member<CHotspotLabel>(kVoiceLabel))
        label->setText(NS_VoiceText::voiceText(*data, voiceNumberNotifier->getValue()));
}

void DrumKey::eqTypeChanged(int)
{
    if (!memapi() || !eqTypeNotifier || !eqGraph)
        return;
    eqGraph->setEQType(CEQEdit::EQType(eqTypeNotifier->getValue()));
}

bool DrumKey::isSend(const QObject* widget) const
{
    for (const char* name : kSends) {
        if (widget == member(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

bool DrumKey::sendsReachTheEffects() const
{
    // The sends reach the system effects only while the key bypasses the insertion effects.
    return !memapi() || !insEffSwitchNotifier || insEffSwitchNotifier->getValue() == 0;
}

void DrumKey::outputChanged(int)
{
    if (!memapi() || !insEffSwitchNotifier)
        return;
    const bool thru = sendsReachTheEffects();
    for (const char* name : kSends) {
        if (QWidget* send = member(QString::fromLatin1(name)))
            send->setVisible(thru);
    }
}

void DrumKey::cHotspotLabelDrumKeyWave_hotspotClicked()
{
    Q_EMIT openWaveSelect();
}

void DrumKey::cHotspotLabelDrumKeyVoiceType_hotspotClicked()
{
    Q_EMIT openVoiceSelect();
}

void DrumKey::slotDetailButtonClicked()
{
    Q_EMIT detailClick();
}

void DrumKey::CPullDownMenuDrumKeyWaveType_valueChanged(int type)
{
    IQuarnVoiceData* data = voiceData();
    const bool comparing = data && data->compareMode();
    QWidget* waveLabel = member(kWaveLabel);
    QWidget* voiceLabel = member(kVoiceLabel);
    QWidget* shown = type == kVoiceWaveType ? voiceLabel : waveLabel;
    QWidget* hidden = type == kVoiceWaveType ? waveLabel : voiceLabel;
    if (hidden)
        hidden->hide();
    if (shown) {
        shown->show();
        shown->setEnabled(!comparing);
    }
}

void DrumKey::OnEnterCompareMode(bool entering)
{
    QuarnUtils::EnableWidgets(this, memapi(), QStringLiteral("CHotspotLabel"), !entering);
    if (m_safeState)
        return;
    // In compare mode the graphs keep working only for a key that plays a wave; afterwards
    // they all work again.
    setGraphsEnabled(!entering || notifierValue(waveTypeNotifier) == 0);
}

void DrumKey::OnEditBufferLoaded(short, short)
{
    updateSafeState();
}

void DrumKey::setGraphsEnabled(bool enabled)
{
    for (QWidget* graph : {static_cast<QWidget*>(filterGraph), static_cast<QWidget*>(eqGraph),
                           static_cast<QWidget*>(ampEGGraph)}) {
        if (graph)
            graph->setEnabled(enabled);
    }
}

void DrumKey::updateSafeState()
{
    const bool editable = drumVoiceEdited() && isKey(m_boundKey);
    const bool changed = editable == m_safeState;
    m_safeState = !editable;
    if (QWidget* frame = member(QString::fromLatin1(NS_DrumKeyForm::kFrame)))
        frame->setEnabled(editable);
    if (CKeyboard* keys = keyboard())
        keys->setEnabled(editable);
    if (!editable) {
        setGraphsEnabled(false);
        return;
    }
    if (changed) {
        IQuarnVoiceData* data = voiceData();
        setGraphsEnabled(!(data && data->compareMode()) || notifierValue(waveTypeNotifier) == 0);
    }
}
