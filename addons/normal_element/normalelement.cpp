/*
 * Builds the element form from tables of rows, defaults and connections, then ties it to a console
 * when one is available. The constructor creates the widgets and looks up the two graphs that
 * later follow a type change. setElementIndex() must come before connectMemAPI(), which derives
 * the server channel from the index, creates the notifiers and subscribes to compare mode and edit
 * buffer loads. After that, console reports arrive in the slots, which update the graphs, the wave
 * name and the enabled state.
 */
#include "normalelement.h"

#include "controlutilities.h"
#include "envelopeedit.h"
#include "eqedit.h"
#include "filteredit.h"
#include "hotspotlabel.h"
#include "imageregistry.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "normalelementrows.h"
#include "notevelolimit.h"
#include "quarnutils.h"
#include "selectorlists.h"
#include "simplenotifier.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFrame>

namespace {

// The edit buffer's voice type that the element editors edit.
constexpr int kNormalVoiceType = 0;

// The envelope graphs' kinds, by row.
CEnvelopeEdit::EnvType envelopeTypeOf(const char* name)
{
    // One class draws all three envelopes, so the row name picks the kind. Any name other than the
    // pitch and amplitude rows gives the filter envelope.
    const QLatin1String row(name);
    if (row == QLatin1String("pitch_env_edit"))
        return CEnvelopeEdit::PitchEnvelope;
    if (row == QLatin1String("amp_env_edit"))
        return CEnvelopeEdit::AmplitudeEnvelope;
    return CEnvelopeEdit::FilterEnvelope;
}

// Adapts a graph whose constructor takes just a parent and a name to the plain function the class
// table stores. Graphs that need a kind as well have their own functions below.
template <class Graph>
QWidget* createGraph(QWidget* parent, const char* name)
{
    return new Graph(parent, name);
}
QWidget* createEnvelope(QWidget* parent, const char* name)
{
    return new CEnvelopeEdit(envelopeTypeOf(name), parent, name);
}
QWidget* createEQ(QWidget* parent, const char* name)
{
    return new CEQEdit(CEQEdit::NormalElement, parent, name);
}

// The controls library's classes and the element graphs.
std::span<const NS_Forms::TFormClass> elementFormClasses()
{
    // Built on the first call and kept for the life of the program. The returned span points into
    // this list, so a local list would leave it dangling.
    static const QList<NS_Forms::TFormClass> classes = [] {
        QList<NS_Forms::TFormClass> list(NS_Forms::formClasses().begin(),
                                         NS_Forms::formClasses().end());
        list += QList<NS_Forms::TFormClass>{
            {"CNoteVeloLimit", &createGraph<CNoteVeloLimit>},
            {"CEnvelopeEdit", &createEnvelope},
            {"CFilterEdit", &createGraph<CFilterEdit>},
            {"CEQEdit", &createEQ},
        };
        return list;
    }();
    return classes;
}

QString backgroundName(unsigned short element)
{
    return QString::fromLatin1(NS_NormalElementForm::kBackgroundPattern).arg(element);
}

} // namespace

NormalElement::NormalElement(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("NormalElement"));
    // Equal minimum and maximum sizes fix the size of the form.
    setMinimumSize(NS_NormalElementForm::kFormSize);
    setMaximumSize(NS_NormalElementForm::kFormSize);
    setBaseSize(0, 0);
    // The builder sets the texts and named addresses after the widgets.
    m_form = NS_Forms::CFormBuilder(elementFormClasses(), NS_NormalElementForm::classDefaults(),
                                    NS_NormalElementForm::kContext)
                 .build(this, NS_NormalElementForm::rows());
    // A faulty row is logged and construction goes on, so a widget may be absent later; lookups
    // through member() can return null and need checking.
    for (const QString& fault : std::as_const(m_form.faults))
        qWarning().noquote() << "NormalElement:" << fault;
    languageChange();
    resize(minimumSizeHint().expandedTo(NS_NormalElementForm::kFormSize));
    NS_Forms::CFormBuilder::setFocusChain(m_form, NS_NormalElementForm::focusChain());
    // Runs last because it looks up and connects widgets the builder has just made. As a virtual
    // call in a constructor it runs this class's version, even for a derived window.
    init();
}

NormalElement::~NormalElement() = default;

void NormalElement::init()
{
    m_filterTypeNotifier = nullptr;
    m_eqTypeNotifier = nullptr;
    m_waveNumberNotifier = nullptr;
    // Loads the picture of element 1 as a starting value, but m_elementIndex stays 0, so the form
    // still counts as unbound. The frame receives a picture in setElementIndex().
    m_background = NS_Utilities::CImageRegistry::pixmap(backgroundName(1));
    m_filterGraph = member<CFilterEdit>(QStringLiteral("filter_edit"));
    m_eqGraph = member<CEQEdit>(QStringLiteral("eq_edit"));
    for (const QString& failure : NS_Forms::CFormBuilder::makeConnections(
             m_form, this, NS_NormalElementForm::connections()))
        qWarning().noquote() << "NormalElement: no connection" << failure;
    NS_Utilities::keepOpenerLook(member<QAbstractButton>(QStringLiteral("detailButton")));
    // The wave selection pop-up is never shown or bound.
    if (auto* waveSelect = member(QStringLiteral("waveSelectPresetUserPulldown"))) {
        // The setter is invoked by name, so the widget's class need not be known here. The empty
        // string leaves it with no address.
        QMetaObject::invokeMethod(waveSelect, "setNamedAddress", Qt::DirectConnection,
                                  Q_ARG(QString, QString()));
        waveSelect->hide();
    }
}

// Returning null makes connectMemAPI() do nothing on the plain form; a window with a console
// overrides this.
IMemAPI* NormalElement::memapi() const
{
    return nullptr;
}

void NormalElement::setElementIndex(unsigned short element)
{
    if (element < 1 || element > 4)
        return;
    m_elementIndex = element;
    m_background = NS_Utilities::CImageRegistry::pixmap(backgroundName(element));
    // When the picture cannot be loaded the frame keeps its present brush.
    if (auto* frame = member<QFrame>(QString::fromLatin1(NS_NormalElementForm::kMainFrame));
        frame && !m_background.isNull()) {
        QPalette palette = frame->palette();
        palette.setBrush(frame->backgroundRole(), QBrush(m_background));
        frame->setPalette(palette);
    }
    setWindowTitle(QCoreApplication::translate(NS_NormalElementForm::kContext, "Normal Element") +
                   QStringLiteral(" %1").arg(element));
}

unsigned short NormalElement::elementIndex() const
{
    return m_elementIndex;
}

void NormalElement::initComboBoxesFromMemAPI()
{
    NS_SelectorLists::fillSelectorsFromMemAPI(this, memapi());
}

void NormalElement::connectMemAPI()
{
    IMemAPI* api = memapi();
    if (!api)
        return;
    // Element 3 gives channel 2. An index still at 0 gives channel -1 and skips the server
    // assignment, though the notifiers are created all the same.
    const bool bound = m_elementIndex >= 1 && m_elementIndex <= 4;
    const int channel = bound ? m_elementIndex - 1 : -1;
    if (bound)
        api->MAPI_assignServer(this, channel);
    const auto create = [&](const char* address, const char* slot) {
        return CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), channel, slot);
    };
    m_waveNumberNotifier = create("FEkNormalElement/kNrmElmWaveNumber", SLOT(waveNamesChanged()));
    m_eqTypeNotifier = create("FEkNormalElementEQ/kNrmElmEQType", SLOT(eqTypeChanged(int)));
    m_filterTypeNotifier =
        create("FEkNormalElementFilter/kNrmElmFilterType", SLOT(filterTypeChanged(int)));
    // The wave number's first report came while its notifier was being made.
    waveNamesChanged();
    initComboBoxesFromMemAPI();
    // The leading 2 and 1 are the codes Qt's SIGNAL and SLOT macros put before a signature,
    // written out here.
    api->MAPI_signalSlot("2enterCompareMode(bool)", this, "1OnEnterCompareMode(bool)", true);
    api->MAPI_signalSlot("2editBufferLoaded(short, short)", this,
                         "1OnEditBufferLoaded(short, short)", true);
    // Sets the enabled state at once instead of waiting for the next load. The slot ignores both
    // arguments, so -1 is just a filler.
    OnEditBufferLoaded(-1, -1);
    // Compare mode may already be on when the form connects, so its present state is applied by
    // hand too.
    if (IQuarnVoiceData* data = voiceDataOf(api))
        OnEnterCompareMode(data->compareMode());
}

void NormalElement::OnEnterCompareMode(bool entering)
{
    QuarnUtils::EnableWidgets(this, memapi(), QStringLiteral("CHotspotLabel"), !entering);
    // The graphs keep drawing their curves; the graph base refuses edits while comparing.
    if (entering)
        QuarnUtils::EnableWidgets(this, memapi(), QStringLiteral("CGraphEdit"), true);
}

void NormalElement::filterTypeChanged(int type)
{
    // The parameter's value is used directly as the graph's enum value, so the two numberings must
    // agree. The same holds for the EQ type below.
    if (m_filterGraph)
        m_filterGraph->setFilterType(CFilterEdit::FilterType(type));
}

void NormalElement::eqTypeChanged(int type)
{
    if (!m_eqGraph)
        return;
    m_eqGraph->setEQType(CEQEdit::EQType(type));
    m_eqGraph->update();
}

void NormalElement::userOrPresetWaveSelected(int)
{
    waveNamesChanged();
}

void NormalElement::waveSelectorClicked()
{
    emit openWaveSelect(m_elementIndex);
}

void NormalElement::waveNamesChanged()
{
    // While connectMemAPI() is still creating the wave notifier, m_waveNumberNotifier is not yet
    // assigned and a report arriving then ends here. That is why connectMemAPI() calls this
    // function again afterwards.
    IMemAPI* api = memapi();
    // An unbound notifier names no parameter: there is no wave to name.
    if (!api || !m_waveNumberNotifier || !m_waveNumberNotifier->memAPIReady())
        return;
    QString text;
    api->MAPI_getDisplayStringForValue(m_waveNumberNotifier->channel, 0, &text, nullptr,
                                       m_waveNumberNotifier->getValue(), 0,
                                       m_waveNumberNotifier->element,
                                       m_waveNumberNotifier->param);
    if (auto* label = member<CHotspotLabel>(QStringLiteral("waveSelectorHotspot")))
        label->setText(text);
}

void NormalElement::detailButtonClicked()
{
    emit detailClick();
}

void NormalElement::OnEditBufferLoaded(short, short)
{
    // Element parameters belong to a normal voice: with another voice type in the edit buffer
    // the form shows its values but takes no input, so nothing is written to another voice.
    IQuarnVoiceData* data = voiceDataOf(memapi());
    if (!data)
        return;
    // Starts as the normal type, so the form stays enabled if the console leaves the variable
    // unchanged.
    int type = kNormalVoiceType;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    m_editsNormalVoice = type == kNormalVoiceType;
    setEnabled(m_editsNormalVoice);
}

void NormalElement::halfDamperSwChanged(int) {}

// The caption has no element number here; setElementIndex() adds it, and the constructor calls
// this before any index is set.
void NormalElement::languageChange()
{
    setWindowTitle(QCoreApplication::translate(NS_NormalElementForm::kContext, "Normal Element"));
}
