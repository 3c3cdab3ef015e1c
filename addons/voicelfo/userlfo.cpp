#include "userlfo.h"

#include "dial.h"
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

const TCtrlSetFormDescription kDescription{
    NS_UserLFOForm::kContext,         NS_UserLFOForm::kFormSize,
    NS_UserLFOForm::kBackground,      NS_UserLFOForm::kCaption,
    &NS_UserLFOForm::rows,            &NS_UserLFOForm::classDefaults,
    &NS_UserLFOForm::focusChain};

} // namespace

userLFO::userLFO(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CCtrlSetForm(parent, name, flags, kDescription)
{
    using namespace NS_UserLFOForm;
    TotSteps = member<CTextSlider>(kTotalSteps);
    SlopeComboBox = member<CPopup>(kSlope);
    for (int step = 1; step <= kSteps; ++step) {
        m_Step[size_t(step - 1)] = member<CDial>(stepKnobName(step));
        stepVal[size_t(step - 1)] = member<CTextSlider>(stepFieldName(step));
    }
    templateComboBox = member<CPopup>(kTemplate);
    ResetButton = member<COnOffButton>(kReset);
    // The frame has set the caption; the template labels and the button's text follow.
    languageChange();
    for (const QString& failure :
         NS_Forms::CFormBuilder::makeConnections(formWidgets(), this, connections()))
        qWarning().noquote() << "userLFO: no connection" << failure;
    init();
}

userLFO::~userLFO() = default;

void userLFO::languageChange()
{
    CCtrlSetForm::languageChange();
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
    update();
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
