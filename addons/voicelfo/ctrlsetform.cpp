#include "ctrlsetform.h"

#include "imageregistry.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "quarnutils.h"
#include "selectorlists.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPalette>

CCtrlSetForm::CCtrlSetForm(QWidget* parent, const char* name, Qt::WindowFlags flags,
                           const TCtrlSetFormDescription& description)
    : QWidget(parent, flags), m_description(description)
{
    setObjectName(QString::fromLatin1(name ? name : description.className));
    setMinimumSize(description.size);
    setMaximumSize(description.size);
    // The picture fills the fixed-size window: no background origin to keep.
    const QPixmap background = NS_Utilities::CImageRegistry::pixmap(description.background);
    if (!background.isNull()) {
        QPalette palette = this->palette();
        palette.setBrush(backgroundRole(), QBrush(background));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    const QList<NS_Forms::TClassDefaults> defaults = description.classDefaults();
    m_form = NS_Forms::CFormBuilder(NS_Forms::formClasses(), defaults, description.className)
                 .build(this, description.rows());
    for (const QString& fault : std::as_const(m_form.faults))
        qWarning().noquote() << description.className << fault;
    languageChange();
    resize(minimumSizeHint().expandedTo(description.size));
    layFocusChain();
}

CCtrlSetForm::~CCtrlSetForm() = default;

IMemAPI* CCtrlSetForm::memapi() const
{
    return nullptr;
}

void CCtrlSetForm::languageChange()
{
    setWindowTitle(QCoreApplication::translate(m_description.className, m_description.caption));
}

void CCtrlSetForm::layFocusChain()
{
    // Qt leaves a widget that takes no focus where it is and would break the chain there: the
    // chain runs through the others.
    QStringList focusable;
    for (const QString& name : m_description.focusChain()) {
        if (QWidget* widget = member(name); widget && widget->focusPolicy() != Qt::NoFocus)
            focusable << name;
    }
    NS_Forms::CFormBuilder::setFocusChain(m_form, focusable);
}

void CCtrlSetForm::connectMemAPI()
{
    IMemAPI* console = memapi();
    if (!console)
        return;
    initComboBoxesFromMemAPI();
    // A refused connection leaves the form without later compare changes; nothing else to do.
    console->MAPI_signalSlot("2enterCompareMode(bool)", this, "1OnEnterCompareMode(bool)", true);
    // Without the console's voice data the controls stay enabled until the first signal.
    if (IQuarnVoiceData* voiceData = voiceDataOf(console))
        OnEnterCompareMode(voiceData->compareMode());
}

void CCtrlSetForm::OnEnterCompareMode(bool compare)
{
    QuarnUtils::EnableWidgets(this, memapi(), QStringLiteral("COnOffButton"), !compare);
}

void CCtrlSetForm::initComboBoxesFromMemAPI()
{
    NS_SelectorLists::fillSelectorsFromMemAPI(this, memapi());
    update();
}
