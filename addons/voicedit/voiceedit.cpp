/*
 * Runs the voice editor window, a stack of pages for normal, drum and board voices. The
 * constructor builds the form from tables and wires its controls; connectMemAPI then binds the
 * window to a console by creating parameter notifiers and subscribing to console signals. A loaded
 * edit buffer goes through OnEditBufferLoaded, which picks the page and makes notifiers report, so
 * that their slots refill the dependent lists and pictures. Names typed, or taken from an
 * expansion board's voice, go back to the voice data through cNameEditor_textChanged. Controls are
 * looked up by the object names in the tables below.
 */
#include "voiceedit.h"

#include "arpeggiotypes.h"
#include "controlutilities.h"
#include "dialogs.h"
#include "hotspotlabel.h"
#include "iquarnvoicedata.h"
#include "midisuppression.h"
#include "keyboard.h"
#include "nameeditor.h"
#include "pixmapswitcher.h"
#include "popup.h"
#include "pulldownmenu.h"
#include "quarnutils.h"
#include "simplenotifier.h"
#include "utilities.h"
#include "voiceeditrows.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

using NS_SelectorLists::fillLabelsFromMemAPI;
using NS_SelectorLists::rangeOf;

namespace {

// A button whose click the window passes on as one of its signals.
struct TButtonSignal {
    const char* button;
    void (VoiceEdit::*signal)();
};

// Normal page first, then the board page, then the drum page; on each page portamento (normal
// page only), arpeggio, insertion effect A and B, reverb, chorus, controller set.
constexpr TButtonSignal kDetailButtons[] = {
    {"cOnOffButtonPortaDetailNormal", &VoiceEdit::normalDetailPortaClick},
    {"cOnOffButtonArpDetailNormal", &VoiceEdit::normalDetailArpegClick},
    {"cOnOffButtonInsEffADetailNormal", &VoiceEdit::normalDetailInsEffAClick},
    {"cOnOffButtonInsEffBDetailNormal", &VoiceEdit::normalDetailInsEffBClick},
    {"cOnOffButtonReverbDetailNormal", &VoiceEdit::normalDetailReverbClick},
    {"cOnOffButtonChorusDetailNormal", &VoiceEdit::normalDetailChorusClick},
    {"cOnOffButtonCtrlNormal", &VoiceEdit::normalDetailCtrlSetClick},
    {"cOnOffButtonArpDetailPlugin", &VoiceEdit::pluginDetailArpegClick},
    {"cOnOffButtonInsEffADetailPlugin", &VoiceEdit::pluginDetailInsEffAClick},
    {"cOnOffButtonInsEffBDetailPlugin", &VoiceEdit::pluginDetailInsEffBClick},
    {"cOnOffButtonReverbDetailPlugin", &VoiceEdit::pluginDetailReverbClick},
    {"cOnOffButtonChorusDetailPlugin", &VoiceEdit::pluginDetailChorusClick},
    {"cOnOffButtonCtrlPlugin", &VoiceEdit::pluginDetailCtrlSetClick},
    {"cOnOffButtonArpDetailDrum", &VoiceEdit::drumDetailArpegClick},
    {"cOnOffButtonInsEffADetailDrum", &VoiceEdit::drumDetailInsEffAClick},
    {"cOnOffButtonInsEffBDetailDrum", &VoiceEdit::drumDetailInsEffBClick},
    {"cOnOffButtonReverbDetailDrum", &VoiceEdit::drumDetailReverbClick},
    {"cOnOffButtonChorusDetailDrum", &VoiceEdit::drumDetailChorusClick},
    {"cOnOffButtonCtrlDrum", &VoiceEdit::drumDetailCtrlSetClick},
};

// The other buttons that open a window: the element, key, board element and native-parameter
// buttons.
constexpr const char* kOtherOpeners[] = {
    "butt_normal_elt_1",           "butt_normal_elt_2",
    "butt_normal_elt_3",           "butt_normal_elt_4",
    "cOnOffButtonKeyDrum",         "cOnOffButtonElmDetailPlugin",
    "cOnOffButtonNativeParamPlugin",
};

// Element 1 lamp A, element 1 lamp B, element 2 lamp A, ...
constexpr const char* kInsertionEffectLamps[] = {
    "el1_efa_lightNormal", "el1_efb_lightNormal", "el2_efa_lightNormal", "el2_efb_lightNormal",
    "el3_efa_lightNormal", "el3_efb_lightNormal", "el4_efa_lightNormal", "el4_efb_lightNormal",
};

constexpr const char* kHotspotLabels[] = {
    "cHotspotLabelArpeggioBankTypeNormal", "cHotspotLabelArpeggioBankTypeDrum",
    "cHotspotLabelArpeggioBankTypePlugin", "cHotspotLabelAuditionPhraseNormal",
    "cHotspotLabelAuditionPhraseDrum",     "cHotspotLabelAuditionPhrasePlugin",
};

// Per voice type (normal, drum, board).
constexpr const char* kNameEditors[] = {"cNameEditorNormal", "cNameEditorDrum",
                                        "cNameEditorPlugin"};
// The per-type tables are read with a voice type as the index, so their entries must stay in the
// order NormalVoice, DrumVoice, BoardVoice.
constexpr const char* kSubCategorySelectors[] = {
    "CPullDownMenuNormalSubCat", "CPullDownMenuDrumSubCat", "CPullDownMenuPluginSubCat"};
constexpr const char* kCategoryPictures[] = {
    "cVoiceCategoryPixmapNormal", "cVoiceCategoryPixmapDrum", "cVoiceCategoryPixmapPlugin"};
constexpr const char* kArpeggioLabels[] = {"cHotspotLabelArpeggioBankTypeNormal",
                                           "cHotspotLabelArpeggioBankTypeDrum",
                                           "cHotspotLabelArpeggioBankTypePlugin"};
constexpr const char* kRoutingDisplays[] = {"routingDisplayNormal", "routingDisplayDrum",
                                            "routingDisplayPlugin"};
constexpr const char* kPhraseLabels[] = {"cHotspotLabelAuditionPhraseNormal",
                                         "cHotspotLabelAuditionPhraseDrum",
                                         "cHotspotLabelAuditionPhrasePlugin"};

// The notifiers of connectMemAPI, per voice type.
constexpr const char* kSubCategoryAddresses[] = {
    "00kNormalCommonExtra/kNrmComVoiceSubCategory", "00kDrumCommonExtra/kDrmComVoiceSubCategory",
    "00kPluginCommonExtra/kPlgComVoiceSubCategory"};
constexpr const char* kCategoryAddresses[] = {"00kNormalCommonExtra/kNrmComVoiceMainCategory",
                                              "00kDrumCommonExtra/kDrmComVoiceMainCategory",
                                              "00kPluginCommonExtra/kPlgComVoiceMainCategory"};
// Not constexpr: a debug build's SLOT() records where it is used, at run time.
const char* const kCategorySlots[] = {SLOT(voiceCategoryChangedNormal(int)),
                                      SLOT(voiceCategoryChangedDrum(int)),
                                      SLOT(voiceCategoryChangedPlugin(int))};
constexpr const char* kArpTypeAddresses[] = {"00kNormalCommonExtra/kNrmComARPType",
                                             "00kDrumCommonExtra/kDrmComARPType",
                                             "00kPluginCommonExtra/kPlgComARPType"};
// The leading 1 is what Qt's SLOT macro puts before a slot's signature, so these plain strings
// serve as slots and the table can be constexpr.
constexpr const char* kArpTypeSlots[] = {"1arpChangedNormal( int )", "1arpChangedDrum( int )",
                                         "1arpChangedPlugin( int )"};

// The expansion-board selectors.
const QString kBoardSelector = QStringLiteral("cPluginBoardName");
// In the order of VoiceEdit::BoardList.
constexpr const char* kBoardListSelectors[] = {"cPlugMSB", "cPlugLSB", "cPlugVoice"};

const QColor kNameColour(0, 255, 255);
// Grey marks the name while comparing, when OnEnterCompareMode also makes the editor read-only.
const QColor kComparedNameColour(128, 128, 128);

QString message(const char* text)
{
    // Without a translation Qt returns the text itself, so the English wording is both the lookup
    // key and the fallback.
    return QCoreApplication::translate("@default", text);
}

bool isVoiceType(int type)
{
    // VoiceTypes is the number of types, not a type, hence the strict upper bound. A value that
    // passes may index the per-type tables.
    return type >= VoiceEdit::NormalVoice && type < VoiceEdit::VoiceTypes;
}

// Makes a notifier report its value even when it is unchanged, so that its slot runs. Nothing is
// written: another value written and then the value again would leave the voice changed and
// marked modified between the two writes, where a host's project save may come in.
void reportValue(CSimpleNotifier* notifier)
{
    if (!notifier)
        return;
    notifier->getValue(); // read from the memory into the value reported
    notifier->triggerValueChanged();
}

} // namespace

VoiceEdit::VoiceEdit(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("VoiceEdit"));
    // Equal minimum and maximum sizes keep the window at one size.
    setMinimumSize(NS_VoiceEditForm::kWindowSize);
    setMaximumSize(NS_VoiceEditForm::kWindowSize);
    // The builder sets the texts, tool tips and named addresses after the widgets.
    m_form = NS_Forms::CFormBuilder(NS_Forms::formClasses(), NS_VoiceEditForm::classDefaults(),
                                    NS_VoiceEditForm::kContext)
                 .build(this, NS_VoiceEditForm::rows());
    // A fault in the form is only logged and construction goes on, so code that looks up a control
    // has to allow for a null result.
    for (const QString& fault : std::as_const(m_form.faults))
        qWarning().noquote() << "VoiceEdit:" << fault;
    languageChange();
    resize(minimumSizeHint().expandedTo(NS_VoiceEditForm::kWindowSize));
    for (const QString& failure : NS_Forms::CFormBuilder::makeConnections(
             m_form, this, NS_VoiceEditForm::connections()))
        qWarning().noquote() << "VoiceEdit: no connection" << failure;
    // Comes last because it looks up the finished controls by name.
    init();
}

VoiceEdit::~VoiceEdit() = default;

void VoiceEdit::languageChange()
{
    setWindowTitle(QCoreApplication::translate(NS_VoiceEditForm::kContext, "Form1"));
}

void VoiceEdit::init()
{
    // The window starts with no names, no notifiers and a board selection still to be read: with
    // the pending flag at 1 and the cache at -1, the first click in butt_native_param_clicked asks
    // the selector.
    m_voiceNames = {};
    m_currentVoiceType = NormalVoice;
    m_arpTypeNotifiers = {};
    m_phraseNotifiers = {};
    m_boardSelectionPending = 1;
    m_cachedBoardSelection = -1;
    m_voiceSyncEnabled = true;
    m_nameEditBusy = false;

    // Before any list is set.
    for (BoardList bank : {BoardList::BankMSB, BoardList::BankLSB}) {
        if (CPopup* selector = boardSelector(bank))
            selector->setSorted(true);
    }

    auto* stack = member<QStackedWidget>(QStringLiteral("widgetStack"));
    // The stack's page index is the voice type, here as in OnEditBufferLoaded and
    // initComboBoxesFromMemAPI.
    for (int page = NormalVoice; page < VoiceTypes; ++page) {
        QWidget* pageWidget = stack ? stack->widget(page) : nullptr;
        // The page's first child has to be its QFrame, which becomes the keyboard's parent. If it
        // is not, init ends here, before the dormant controls, the button signals and the focus
        // chain are set up.
        QFrame* frame = pageWidget && !pageWidget->children().isEmpty()
            ? qobject_cast<QFrame*>(pageWidget->children().first())
            : nullptr;
        if (!frame)
            return;
        // In the keyboard well at the foot of the page; the keyboard keeps its own height.
        auto* keyboard = new CKeyboard(frame, "quarn_keybd.png");
        // The keyboard's constructor fixed its size at 520 by 33, so Qt cuts the height of 46
        // asked for here to 33.
        keyboard->setGeometry(8, 375, 520, 46);
        connect(keyboard, &CKeyboard::keyOn, this, &VoiceEdit::kbdOn);
        connect(keyboard, &CKeyboard::keyOff, this, &VoiceEdit::kbdOff);
    }

    for (const QString& name : NS_VoiceEditForm::dormantControls()) {
        QWidget* control = member(name);
        if (!control)
            continue;
        // Hiding alone would leave the control with its parameter address, so the address is
        // emptied as well. The call goes by method name because the controls are plain QWidget
        // pointers here, and not each class has that method.
        control->hide();
        // Controls without an address (the phrase labels) have nothing to forget.
        if (control->metaObject()->indexOfMethod("setNamedAddress(QString)") >= 0)
            QMetaObject::invokeMethod(control, "setNamedAddress", Qt::DirectConnection,
                                      Q_ARG(QString, QString()));
    }
    for (const TButtonSignal& entry : kDetailButtons) {
        if (auto* button = member<QAbstractButton>(QString::fromLatin1(entry.button))) {
            // Connects signal to signal: a click makes the window emit entry.signal with no slot
            // in between. The bool that clicked carries is dropped, since the window's signals
            // take no argument.
            connect(button, &QAbstractButton::clicked, this, entry.signal);
            NS_Utilities::keepOpenerLook(button);
        }
    }
    for (const char* opener : kOtherOpeners)
        NS_Utilities::keepOpenerLook(member<QAbstractButton>(QString::fromLatin1(opener)));
    for (const char* lamp : kInsertionEffectLamps) {
        // The lamps stay out of the focus: neither the Tab key nor a click moves it to them.
        if (QWidget* widget = member(QString::fromLatin1(lamp)))
            widget->setFocusPolicy(Qt::NoFocus);
    }
    NS_Forms::CFormBuilder::setFocusChain(m_form, NS_VoiceEditForm::focusChain());
    for (const char* name : kHotspotLabels) {
        if (auto* label = member<CHotspotLabel>(QString::fromLatin1(name)))
            label->setHotButtons(Qt::LeftButton | Qt::RightButton);
    }
}

IMemAPI* VoiceEdit::memapi() const
{
    // This class has no console of its own. With null here connectMemAPI returns at once,
    // displayText gives an empty text and boardSelected gives false.
    return nullptr;
}

void VoiceEdit::MonitorProgress() {}

QToolBar* VoiceEdit::GetAppToolBar()
{
    // Without a tool bar UpdateUI stops after the caption.
    return nullptr;
}

IQuarnVoiceData* VoiceEdit::voiceData() const
{
    return voiceDataOf(memapi());
}

CNameEditor* VoiceEdit::nameEditor(int type) const
{
    // The range check comes before the table is read, so a type reported from outside may be
    // passed as it is. An unknown type gives null, as a missing editor does, and callers test for
    // that.
    return isVoiceType(type) ? member<CNameEditor>(QString::fromLatin1(kNameEditors[type]))
                             : nullptr;
}

QString VoiceEdit::displayText(TMemProxy* control, int value) const
{
    IMemAPI* api = memapi();
    QString text;
    // The control supplies only the address (channel, element, parameter); the value is the
    // caller's and need not be the current one. Without a console or a ready control the text
    // stays empty.
    if (api && control && control->memAPIReady())
        api->MAPI_getDisplayStringForValue(control->channel, 0, &text, nullptr, value, 0,
                                           control->element, control->param);
    return text;
}

void VoiceEdit::connectMemAPI()
{
    IMemAPI* api = memapi();
    IQuarnVoiceData* data = voiceData();
    if (!api || !data)
        return;
    // A console handed over again replaces the notifiers of the one before.
    for (CSimpleNotifier* old : findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly))
        delete old;

    // On a second call the members still hold the deleted notifiers at this point. Each that held
    // one is assigned again below, before OnEditBufferLoaded reads them.
    const auto create = [&](const char* address, const char* slot) {
        return CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), 0, slot);
    };
    m_tuningRootNotifier = create("00kNormalCommon/kNrmComMicroTuningRoot", SLOT(slotEmpty(int)));
    for (int type = NormalVoice; type < VoiceTypes; ++type)
        m_subCategoryNotifiers[type] = create(kSubCategoryAddresses[type], SLOT(slotEmpty(int)));
    for (int type = NormalVoice; type < VoiceTypes; ++type)
        m_categoryNotifiers[type] = create(kCategoryAddresses[type], kCategorySlots[type]);
    for (int type = NormalVoice; type < VoiceTypes; ++type)
        m_arpTypeNotifiers[type] = create(kArpTypeAddresses[type], kArpTypeSlots[type]);
    m_tuningScaleNotifier =
        create("00kNormalCommon/kNrmComMicroTuningScale", SLOT(microTuningScaleChanged(int)));
    m_boardTypeNotifier = create("00kPluginNative/kPlgNtvPluginBoardType", SLOT(slotEmpty(int)));

    // In Qt's string form a leading 2 marks a signal and a leading 1 a slot, and the argument
    // types of the two must agree.
    api->MAPI_signalSlot("2enterCompareMode(bool)", this, "1OnEnterCompareMode(bool)", true);
    api->MAPI_signalSlot("2onDirty(bool)", this, "1OnDirty(bool)", true);
    api->MAPI_signalSlot("2voiceStored(int,int)", this, "1OnVoiceStored(int,int)", true);
    api->MAPI_signalSlot("2editBufferLoaded(short, short)", this,
                         "1OnEditBufferLoaded(short, short)", true);
    data->ObserveEditVoiceName();
    api->MAPI_signalSlot("2editVoiceNameChanged(const QString&, int)", this,
                         "1OnEditVoiceNameChanged(const QString&, int)", true);
    for (int type = NormalVoice; type < VoiceTypes; ++type) {
        // The editors get no validator: cNameEditor_textChanged checks the characters instead and
        // shows a message when it refuses a name.
        if (CNameEditor* editor = nameEditor(type))
            editor->setValidator(nullptr);
    }
    // The window shows the edit buffer as it is: its boards' data (edited before the window
    // opened, or restored from the project) stay.
    OnEditBufferLoaded(-2, -2);
    // Must follow OnEditBufferLoaded, which switches the voice sync off. This call sets it again:
    // on, unless the console is already in compare mode.
    OnEnterCompareMode(data->compareMode());
}

// Brings the window into line with the edit buffer: first the page, then the board, the name, and
// the lists and pictures that depend on parameters. A value of -2 in either argument keeps the
// boards' data as it is, and connectMemAPI passes -2 for both; a call with category 3 and voice 5
// would run initPluginBoardData.
void VoiceEdit::OnEditBufferLoaded(short category, short voice)
{
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return;
    int type = NormalVoice;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    // An edit buffer of a type the window has no page for leaves the window as it is.
    if (!isVoiceType(type)) {
        UpdateUI();
        return;
    }
    // The writes below only make the notifiers report: they must not reach the instrument.
    const TMidiSuppression silence(*data);
    // The window's record of the type and the visible page change together here, because
    // cNameEditor_textChanged picks the editor by that record.
    if (type != m_currentVoiceType) {
        m_currentVoiceType = type;
        if (auto* stack = member<QStackedWidget>(QStringLiteral("widgetStack")))
            stack->setCurrentIndex(type);
    }
    // Read before the steps below, which may mark the buffer as modified.
    const bool wasDirty = data->isEditBufferDirty();
    if (category != -2 && voice != -2)
        data->initPluginBoardData();
    // The value is shifted by one, as in PlugBoardChanged: 1 becomes board 0, and 0 becomes -1.
    if (m_boardTypeNotifier)
        data->selectPluginBoard(m_boardTypeNotifier->getValue() - 1, false);
    const QString name = data->getEditVoiceName();
    if (CNameEditor* editor = nameEditor(type))
        editor->setText(name);
    // The name is remembered per type, because cNameEditor_textChanged puts it back when a typed
    // name is refused.
    m_voiceNames[type] = name;
    // The reports are forced so that showCategory and microTuningScaleChanged run for the new
    // buffer even when its values equal those of the one before.
    reportValue(m_categoryNotifiers[type]);
    reportValue(m_subCategoryNotifiers[type]);
    reportValue(m_tuningScaleNotifier);
    m_voiceSyncEnabled = false;
    initComboBoxesFromMemAPI(type);
    // Showing a buffer must not change whether it counts as modified, so the earlier state is put
    // back before UpdateUI, whose caption shows it as an asterisk.
    data->setEditBufferDirty(wasDirty);
    UpdateUI();
}

// In compare mode the names can be read but not edited. The name editors and lamps are switched on
// all pages, not only the visible one, so a page change while comparing finds the same state.
// Leaving the mode runs the same steps with the opposite values.
void VoiceEdit::OnEnterCompareMode(bool on)
{
    QuarnUtils::EnableWidgets(this, memapi(), QStringLiteral("CHotspotLabel"), !on);
    for (int type = NormalVoice; type < VoiceTypes; ++type) {
        CNameEditor* editor = nameEditor(type);
        if (!editor)
            continue;
        editor->setReadOnly(on);
        QPalette look = editor->palette();
        look.setColor(editor->foregroundRole(), on ? kComparedNameColour : kNameColour);
        editor->setPalette(look);
    }
    for (const char* lamp : kInsertionEffectLamps) {
        if (QWidget* widget = member(QString::fromLatin1(lamp)))
            widget->setEnabled(!on);
    }
    // While comparing, a board voice must not give its name to the edited voice; this flag holds
    // back syncPlugVoice and PlugVoiceChanged.
    m_voiceSyncEnabled = !on;
}

// The type may belong to a page that is not shown; its editor is updated all the same. The caption
// does not use the arguments but asks the voice data again.
void VoiceEdit::OnEditVoiceNameChanged(const QString& name, int type)
{
    if (CNameEditor* editor = nameEditor(type))
        editor->setText(name);
    UpdateCaption();
}

void VoiceEdit::UpdateCaption()
{
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return;
    int type = NormalVoice;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    // The caption is the type name, the voice's title name and "Common", joined by " - ", with an
    // asterisk at the end while the edit buffer is modified.
    QString caption = typeName + QLatin1String(" - ") + editVoiceTitleName(*data) + QLatin1String(" - ")
        + message("Common");
    if (data->isEditBufferDirty())
        caption += message("*");
    setWindowTitle(caption);
}

void VoiceEdit::UpdateUI()
{
    UpdateCaption();
    QToolBar* toolBar = GetAppToolBar();
    if (!toolBar)
        return;
    // The buttons are found by object name among the tool bar's children, and one that is not
    // there is passed over.
    for (const QString& name : {QStringLiteral("StoreButton"), QStringLiteral("CompareButton")}) {
        if (auto* button = toolBar->findChild<QToolButton*>(name))
            button->show();
    }
}

void VoiceEdit::showEvent(QShowEvent* e)
{
    if (e)
        UpdateUI();
    QWidget::showEvent(e);
}

void VoiceEdit::hideEvent(QHideEvent* e)
{
    // Hiding counts as closing, and a window can be hidden more than once, so OnClose has to bear
    // repeated calls.
    if (e)
        OnClose();
    QWidget::hideEvent(e);
}

// ---- Name editing

void VoiceEdit::cNameEditor_textChanged()
{
    // The busy flag turns away calls that arrive while one is being handled: setText below may
    // report a change again, and the message box lets other events in.
    if (!NS_Utilities::mainThreadRunning() || m_nameEditBusy)
        return;
    const QPointer<VoiceEdit> window(this);
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return;
    const int type = m_currentVoiceType;
    const QPointer<CNameEditor> editor = nameEditor(type);
    if (!editor)
        return;
    // Set only after the early returns, so that none of them leaves the flag on and blocks later
    // edits.
    m_nameEditBusy = true;
    // Characters beyond Latin-1 become question marks.
    QString text = QString::fromLatin1(editor->text().toLatin1());
    // The yen sign is part of Latin-1 but not of ASCII, so it has to become a backslash before the
    // check below, or a name containing it would be refused.
    text.replace(QChar(0xA5), QLatin1Char('\\'));
    // Only characters from 0x80 to 0xFF can fail here, such as 0xE9, an e with an acute accent.
    // Anything beyond Latin-1 is a question mark by now and passes.
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        // The message box runs an event loop: the window or the editor may go meanwhile.
        NS_Utilities::CDialogs::current().message(
            QMessageBox::Warning, this, message("KT5/KT7 Editor"),
            message("Use the ASCII characters only"), QMessageBox::Ok, QMessageBox::Ok);
        if (window && editor)
            editor->setText(m_voiceNames[type]);
    } else {
        // The accepted text becomes the one that a later refusal restores.
        m_voiceNames[type] = text;
        data->setEditVoiceName(text, type);
    }
    // If the window was destroyed during the message box, its members must not be touched, not
    // even to clear the flag.
    if (window)
        m_nameEditBusy = false;
}

// Drops what was typed by loading the editor from the edit buffer's name again. The type comes
// from the voice data, and the window's own record of it is brought up to date on the way.
void VoiceEdit::cNameEditor_abortChanged()
{
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return;
    int type = NormalVoice;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    if (!isVoiceType(type))
        return;
    m_currentVoiceType = type;
    if (CNameEditor* editor = nameEditor(type))
        editor->setText(data->getEditVoiceName());
}

void VoiceEdit::OnNameEditorNormalTextChanged(const QString& text)
{
    OnNameEditorTextChangedImpl(nameEditor(NormalVoice), text);
}

void VoiceEdit::OnNameEditorDrumTextChanged(const QString& text)
{
    OnNameEditorTextChangedImpl(nameEditor(DrumVoice), text);
}

void VoiceEdit::OnNameEditorPluginTextChanged(const QString& text)
{
    OnNameEditorTextChangedImpl(nameEditor(BoardVoice), text);
}

void VoiceEdit::OnNameEditorTextChangedImpl(CNameEditor* editor, const QString& text)
{
    const QChar yen(0xA5);
    if (!editor || !text.contains(yen))
        return;
    // The replacement is shown in the editor at once. If setText reports a change in turn, the new
    // text holds no yen sign and the check above ends that call.
    QString shown = text;
    shown.replace(yen, QLatin1Char('\\'));
    editor->setText(shown);
}

// ---- Parameters the window follows

void VoiceEdit::voiceCategoryChangedNormal(int value)
{
    showCategory(NormalVoice, value);
}

void VoiceEdit::voiceCategoryChangedDrum(int value)
{
    showCategory(DrumVoice, value);
}

void VoiceEdit::voiceCategoryChangedPlugin(int value)
{
    showCategory(BoardVoice, value);
}

// The sub-category texts depend on the main category, so the list is read from the console again
// whenever that changes. The category value serves directly as the number of the picture.
void VoiceEdit::showCategory(int type, int value)
{
    fillLabelsFromMemAPI(memapi(), member<CPopup>(QString::fromLatin1(kSubCategorySelectors[type])),
                         &CPopup::setLabels);
    if (auto* picture = member<CPixmapSwitcher>(QString::fromLatin1(kCategoryPictures[type])))
        picture->setCurrentImage(value);
}

void VoiceEdit::microTuningScaleChanged(int)
{
    // The root list is read again because its texts go with the scale. The slot needs no value,
    // since the console supplies the texts.
    fillLabelsFromMemAPI(memapi(),
                         member<CPopup>(QStringLiteral("cPullDownMenuMicroTuningRootNormal")),
                         &CPopup::setLabels);
}

CHotspotLabel* VoiceEdit::arpeggioLabel(int type) const
{
    return member<CHotspotLabel>(QString::fromLatin1(kArpeggioLabels[type]));
}

CHotspotLabel* VoiceEdit::phraseLabel(int type) const
{
    return member<CHotspotLabel>(QString::fromLatin1(kPhraseLabels[type]));
}

void VoiceEdit::arpChangedNormal(int)
{
    arpChangedImpl(m_arpTypeNotifiers[NormalVoice], arpeggioLabel(NormalVoice));
}

void VoiceEdit::arpChangedDrum(int)
{
    arpChangedImpl(m_arpTypeNotifiers[DrumVoice], arpeggioLabel(DrumVoice));
}

void VoiceEdit::arpChangedPlugin(int)
{
    arpChangedImpl(m_arpTypeNotifiers[BoardVoice], arpeggioLabel(BoardVoice));
}

void VoiceEdit::arpChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label)
{
    // The slots ignore their argument and the value is read from the notifier, which also gives
    // displayText its address. The notifier is null until connectMemAPI has created it.
    if (!memapi() || !notifier)
        return;
    // Outside both ranges the display stays empty.
    const QString text = ArpeggioTypes::displayText(
        notifier->getValue(), [&](int value) { return displayText(notifier, value); }, QString());
    if (label)
        label->setText(text);
}

// The audition phrase notifiers are never made: these slots stay inactive.
void VoiceEdit::phraseChangedNormal(int)
{
    phraseChangedImpl(m_phraseNotifiers[NormalVoice], phraseLabel(NormalVoice));
}

void VoiceEdit::phraseChangedDrum(int)
{
    phraseChangedImpl(m_phraseNotifiers[DrumVoice], phraseLabel(DrumVoice));
}

void VoiceEdit::phraseChangedPlugin(int)
{
    phraseChangedImpl(m_phraseNotifiers[BoardVoice], phraseLabel(BoardVoice));
}

// The label shows the display text of the notifier's value, without a prefix.
void VoiceEdit::phraseChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label)
{
    if (memapi() && notifier && label)
        label->setText(displayText(notifier, notifier->getValue()));
}

// Nothing connects the arpeggio bank slots: they stay inactive.
void VoiceEdit::OnARPBankChangedNormal(int)
{
    phraseChangedImpl(m_arpTypeNotifiers[NormalVoice], arpeggioLabel(NormalVoice));
}

void VoiceEdit::OnARPBankChangedDrum(int)
{
    phraseChangedImpl(m_arpTypeNotifiers[DrumVoice], arpeggioLabel(DrumVoice));
}

void VoiceEdit::OnARPBankChangedPlugin(int)
{
    phraseChangedImpl(m_arpTypeNotifiers[BoardVoice], arpeggioLabel(BoardVoice));
}

void VoiceEdit::routingSelectNormal_valueChanged(int value)
{
    showRouting(NormalVoice, value);
}

void VoiceEdit::routingSelectDrum_valueChanged(int value)
{
    showRouting(DrumVoice, value);
}

void VoiceEdit::routingSelectPlugin_valueChanged(int value)
{
    showRouting(BoardVoice, value);
}

void VoiceEdit::showRouting(int type, int value)
{
    // The routing value is used directly as the image number.
    if (auto* display = member<CPixmapSwitcher>(QString::fromLatin1(kRoutingDisplays[type])))
        display->setCurrentImage(value);
}

// ---- Selector lists

void VoiceEdit::initComboBoxesFromMemAPI(int page)
{
    IMemAPI* api = memapi();
    auto* stack = member<QStackedWidget>(QStringLiteral("widgetStack"));
    QWidget* pageWidget = api && stack ? stack->widget(page) : nullptr;
    if (!pageWidget)
        return;
    for (CPopup* selector : pageWidget->findChildren<CPopup*>()) {
        bool boardList = false;
        // The board lists take their own path, since refillBoardList empties them when there is
        // nothing to choose. A board selector missing from the form is null and matches none of
        // the popups found.
        for (BoardList list : kBoardLists) {
            if (selector == boardSelector(list)) {
                refillBoardList(list);
                boardList = true;
            }
        }
        if (!boardList)
            fillLabelsFromMemAPI(api, selector, &CPopup::setLabels);
    }
    // The fill is the same as for the popups, but a pull-down menu takes its list through
    // setMenuItemList.
    for (CPullDownMenu* menu : pageWidget->findChildren<CPullDownMenu*>())
        fillLabelsFromMemAPI(api, menu, &CPullDownMenu::setMenuItemList);
}

// ---- The on-screen keyboards

void VoiceEdit::kbdOn(int note)
{
    // The low four bits of the status stay zero because CKeyboard::sendNote puts the channel
    // there: a channel preference of 2 sends 0x92, and 16 sends 0x90.
    sendNote(0x90, note);
}

void VoiceEdit::kbdOff(int note)
{
    sendNote(0x80, note);
}

void VoiceEdit::sendNote(int status, int note)
{
    CKeyboard::sendNote(memapi(), status, note);
}

// ---- The expansion-board voice selection

bool VoiceEdit::boardSelected() const
{
    IMemAPI* api = memapi();
    // This local hides the method boardSelector, which returns the bank and voice selectors and
    // not the one for the board itself.
    auto* boardSelector = member<CPopup>(kBoardSelector);
    // The first entry of the board selector is "no board".
    return api && boardSelector && boardSelector->memAPIReady()
        && api->MAPI_getIndParam(boardSelector->element, boardSelector->param,
                                 boardSelector->channel, false, nullptr) > 0;
}

bool VoiceEdit::boardHasVoices() const
{
    if (!boardSelected())
        return false;
    // Both banks need a range with at least one value: 0 to 0 is enough, while a maximum below the
    // minimum, such as 0 to -1, means an empty bank and so no voices.
    for (BoardList bank : {BoardList::BankMSB, BoardList::BankLSB}) {
        int minimum = 0;
        int maximum = 0;
        if (!rangeOf(boardSelector(bank), minimum, maximum) || maximum < minimum)
            return false;
    }
    return true;
}

CPopup* VoiceEdit::boardSelector(BoardList list) const
{
    // The enumerator is the table index, so kBoardListSelectors must keep the order of BoardList.
    return member<CPopup>(QString::fromLatin1(kBoardListSelectors[int(list)]));
}

void VoiceEdit::refillBoardList(BoardList list)
{
    CPopup* selector = boardSelector(list);
    if (!selector)
        return;
    // Without a board, or a board without banks, there is nothing to choose: the console's
    // lists would only number the values.
    const bool hasList = list == BoardList::Voice ? boardHasVoices() : boardSelected();
    if (hasList) {
        fillLabelsFromMemAPI(memapi(), selector, &CPopup::setLabels);
        return;
    }
    // An empty text takes away the labels of the board chosen before.
    selector->setLabels(QString());
    selector->process(nullptr, 0, 0);
    selector->update();
}

// Follows a choice in the board selector, where 0 is "no board". The signal and selectPluginBoard
// take the choice less one, so 1 becomes 0 and "no board" becomes -1. Setting the pending flag
// makes butt_native_param_clicked read the selector again.
void VoiceEdit::PlugBoardChanged(int board)
{
    for (BoardList list : kBoardLists)
        refillBoardList(list);
    const QString name = displayText(member<CPopup>(kBoardSelector), board);
    m_boardSelectionPending = 1;
    emit pluginBoardChanged(name, board - 1);
    syncPlugVoice();
    if (IQuarnVoiceData* data = voiceData())
        data->selectPluginBoard(board - 1, false);
}

// The lists depend on one another in the order board, MSB, LSB, voice. A new MSB therefore refills
// the two after it and leaves its own list alone.
void VoiceEdit::PlugMSBChanged(int)
{
    refillBoardList(BoardList::BankLSB);
    refillBoardList(BoardList::Voice);
    syncPlugVoice();
}

void VoiceEdit::PlugLSBChanged(int)
{
    refillBoardList(BoardList::Voice);
    syncPlugVoice();
}

void VoiceEdit::syncPlugVoice()
{
    IMemAPI* api = memapi();
    CPopup* voiceSelector = boardSelector(BoardList::Voice);
    if (!api || !voiceSelector || !voiceSelector->memAPIReady())
        return;
    // After a change of board or bank the same voice number can stand for another voice. The
    // number is therefore read from the console and handled as if it had just been chosen, so that
    // the name follows.
    const int voice = api->MAPI_getIndParam(voiceSelector->element, voiceSelector->param,
                                            voiceSelector->channel, false, nullptr);
    if (m_voiceSyncEnabled)
        PlugVoiceChanged(voice);
}

void VoiceEdit::PlugVoiceChanged(int voice)
{
    IQuarnVoiceData* data = voiceData();
    // Only the board voice takes the name of the board's voice.
    if (!data || !m_voiceSyncEnabled || data->compareMode() || m_currentVoiceType != BoardVoice
        || !boardHasVoices())
        return;
    // A text such as "12: Piano" has its separator at position 2, so the name starts at 4 and is
    // "Piano". Only the first separator counts: "12: A: B" gives "A: B". A text without one is
    // taken whole.
    QString text = displayText(boardSelector(BoardList::Voice), voice);
    // The list shows "number: name"; the voice takes the name.
    const qsizetype separator = text.indexOf(QLatin1String(": "));
    if (separator >= 0)
        text = text.mid(separator + 2);
    // A voice the board's list leaves unnamed gives the voice no name.
    if (text.trimmed().isEmpty())
        return;
    CNameEditor* editor = nameEditor(BoardVoice);
    if (!editor)
        return;
    // The name has to be in the editor first, because cNameEditor_textChanged reads it from there.
    // The check above has made sure that the current type is the board voice, so it reads this
    // same editor, and the name passes the same ASCII check as a typed one.
    editor->setText(text);
    cNameEditor_textChanged();
}

void VoiceEdit::butt_native_param_clicked()
{
    int selection = m_cachedBoardSelection;
    auto* boardNames = member<CPopup>(kBoardSelector);
    // The selection is read on the first click after a board change and reused for later clicks,
    // until PlugBoardChanged sets the pending flag again. Without a selector it is -1 and the
    // click does nothing.
    if (m_boardSelectionPending) {
        selection = boardNames ? boardNames->currentSelection() : -1;
        m_boardSelectionPending = 0;
        m_cachedBoardSelection = selection;
    }
    if (selection == -1)
        return;
    const QString name = displayText(boardNames, selection);
    // Only a display name made of the fixed prefix and two more characters passes; for other
    // boards the click has no effect. The signal carries the board counted from 0, as
    // pluginBoardChanged does.
    static const QRegularExpression nativeBoard(QStringLiteral("^XPB300-..$"));
    if (nativeBoard.match(name).hasMatch())
        emit pluginNativeParamClick(name, selection - 1);
}
