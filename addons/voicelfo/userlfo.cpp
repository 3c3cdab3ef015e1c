#include "userlfo.h"

#include "dial.h"
#include "imageregistry.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "onoffbutton.h"
#include "popup.h"
#include "quarnutils.h"
#include "selectorlists.h"
#include "simplenotifier.h"
#include "textslider.h"
#include "userlfoaddresses.h"
#include "userlfograph.h"
#include "userlforows.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// The classes compare mode switches, in the order they are switched.
const char* const kCompareClasses[] = {"CTextSlider", "CPullDownMenu", "COnOffButton", "CPopup"};

} // namespace

userLFO::userLFO(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    using namespace NS_UserLFOForm;
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("userLFO"));
    setMinimumSize(kFormSize);
    setMaximumSize(kFormSize);
    QPalette colours = palette();
    colours.setBrush(backgroundRole(),
                     QBrush(NS_Utilities::CImageRegistry::pixmap(QString::fromLatin1(kBackground))));
    setPalette(colours);
    setAutoFillBackground(true);

    // The builder sets the named addresses after the widgets.
    m_form = NS_Forms::CFormBuilder(NS_Forms::formClasses(), classDefaults(), kContext)
                 .build(this, rows());
    for (const QString& fault : std::as_const(m_form.faults))
        qWarning().noquote() << "userLFO:" << fault;
    TotSteps = qobject_cast<CTextSlider*>(m_form.widget(kTotalSteps));
    SlopeComboBox = qobject_cast<CPopup*>(m_form.widget(kSlope));
    for (int step = 1; step <= kSteps; ++step) {
        m_Step[size_t(step - 1)] = qobject_cast<CDial*>(m_form.widget(stepKnobName(step)));
        stepVal[size_t(step - 1)] = qobject_cast<CTextSlider*>(m_form.widget(stepFieldName(step)));
    }
    templateComboBox = qobject_cast<CPopup*>(m_form.widget(kTemplate));
    ResetButton = qobject_cast<COnOffButton*>(m_form.widget(kReset));

    languageChange();
    resize(minimumSizeHint().expandedTo(kFormSize));
    for (const QString& failure :
         NS_Forms::CFormBuilder::makeConnections(m_form, this, connections()))
        qWarning().noquote() << "userLFO: no connection" << failure;
    for (const QString& missing : NS_Forms::CFormBuilder::setFocusChain(m_form, focusChain()))
        qWarning().noquote() << "userLFO: not in the focus chain" << missing;
    init();
}

userLFO::~userLFO() = default;

IMemAPI* userLFO::memapi() const { return nullptr; }

void userLFO::languageChange()
{
    setWindowTitle(QCoreApplication::translate(NS_UserLFOForm::kContext, "Quarn ... User LFO"));
    if (templateComboBox)
        templateComboBox->setLabels(
            QCoreApplication::translate(NS_UserLFOForm::kContext, CUserLFO::kTemplateLabels));
    if (ResetButton)
        ResetButton->setText(QString());
}

void userLFO::init()
{
    m_UserLFOGraph = new CUserLFO(this, nullptr);
    m_UserLFOGraph->setGeometry(NS_UserLFOForm::kGraphGeometry);
}

// The wrapper has bound every control and the graph on server channel 0.
void userLFO::connectMemAPI()
{
    IMemAPI* api = memapi();
    if (!api)
        return;
    initComboBoxesFromMemAPI();
    if (m_UserLFOGraph)
        m_UserLFOGraph->connectNotifiers();
    api->MAPI_signalSlot("2enterCompareMode(bool)", this, "1onEnterCompareMode(bool)", true);
    if (IQuarnVoiceData* data = voiceDataOf(api))
        onEnterCompareMode(data->compareMode());
    // Reports the present count at once, so the show states apply before the window opens.
    CSimpleNotifier::Create(*api, this, QString::fromLatin1(NS_UserLFOAddresses::kTotalStep), 0,
                            "1stepsChanged(int)");
}

// The knobs derive from none of the classes: they follow the console's answers only. The graph
// stays enabled and refuses drags by itself while compare mode is on.
void userLFO::onEnterCompareMode(bool bEntering)
{
    for (const char* className : kCompareClasses)
        QuarnUtils::EnableWidgets(this, memapi(), QString::fromLatin1(className), !bEntering);
    if (m_UserLFOGraph)
        m_UserLFOGraph->setEnabled(true);
}

void userLFO::slotTemplateButton() {}

// The slope selector gets the console's texts; the template selector keeps its own labels.
void userLFO::initComboBoxesFromMemAPI()
{
    NS_SelectorLists::fillSelectorsFromMemAPI(this, memapi(), {templateComboBox});
}

// Picking All 64 in the selector applies it a second time, with the same result.
void userLFO::resetDefaults()
{
    if (m_UserLFOGraph)
        m_UserLFOGraph->setFromTemplate(CUserLFO::kResetTemplate);
    if (templateComboBox)
        templateComboBox->setSelection(CUserLFO::kResetTemplate);
}

void userLFO::slotTemplateChange(int iVal)
{
    if (m_UserLFOGraph)
        m_UserLFOGraph->setFromTemplate(iVal);
}

// The console decides which controls show for the new count; the graph follows the count
// through its own notifier.
void userLFO::stepsChanged(int)
{
    const QObjectList& items = children();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        auto* widget = qobject_cast<QWidget*>(items[i]);
        if (auto* proxy = dynamic_cast<TMemProxy*>(items[i]); widget && proxy)
            proxy->setWidgetShowState(widget);
    }
    if (m_UserLFOGraph)
        m_UserLFOGraph->setEnabled(true);
}
