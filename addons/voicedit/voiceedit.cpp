#include "voiceedit.h"

#include "voiceeditrows.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>

#include <utility>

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

constexpr const char* kInsertionEffectLamps[] = {
    "el1_efa_lightNormal", "el2_efa_lightNormal", "el3_efa_lightNormal", "el4_efa_lightNormal",
    "el1_efb_lightNormal", "el2_efb_lightNormal", "el3_efb_lightNormal", "el4_efb_lightNormal",
};

} // namespace

VoiceEdit::VoiceEdit(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("VoiceEdit"));
    setMinimumSize(NS_VoiceEditForm::kWindowSize);
    setMaximumSize(NS_VoiceEditForm::kWindowSize);
    // The builder sets the texts, tool tips and named addresses after the widgets.
    m_form = NS_Forms::CFormBuilder(NS_Forms::formClasses(), NS_VoiceEditForm::classDefaults(),
                                    NS_VoiceEditForm::kContext)
                 .build(this, NS_VoiceEditForm::rows());
    for (const QString& fault : std::as_const(m_form.faults))
        qWarning().noquote() << "VoiceEdit:" << fault;
    languageChange();
    resize(minimumSizeHint().expandedTo(NS_VoiceEditForm::kWindowSize));
    for (const QString& failure : NS_Forms::CFormBuilder::makeConnections(
             m_form, this, NS_VoiceEditForm::connections()))
        qWarning().noquote() << "VoiceEdit: no connection" << failure;
    init();
}

VoiceEdit::~VoiceEdit() = default;

void VoiceEdit::languageChange()
{
    setWindowTitle(QCoreApplication::translate(NS_VoiceEditForm::kContext, "Form1"));
}

void VoiceEdit::init()
{
    for (const QString& name : NS_VoiceEditForm::dormantControls()) {
        QWidget* control = member(name);
        if (!control)
            continue;
        control->hide();
        // Controls without an address (the phrase labels) have nothing to forget.
        if (control->metaObject()->indexOfMethod("setNamedAddress(QString)") >= 0)
            QMetaObject::invokeMethod(control, "setNamedAddress", Qt::DirectConnection,
                                  Q_ARG(QString, QString()));
    }
    for (const TButtonSignal& entry : kDetailButtons) {
        if (auto* button = member<QAbstractButton>(QString::fromLatin1(entry.button)))
            connect(button, &QAbstractButton::clicked, this, entry.signal);
    }
    for (const char* lamp : kInsertionEffectLamps) {
        if (QWidget* widget = member(QString::fromLatin1(lamp)))
            widget->setFocusPolicy(Qt::NoFocus);
    }
    NS_Forms::CFormBuilder::setFocusChain(m_form, NS_VoiceEditForm::focusChain());
}

IMemAPI* VoiceEdit::memapi() const
{
    return nullptr;
}

void VoiceEdit::connectMemAPI() {}

void VoiceEdit::UpdateUI() {}

void VoiceEdit::MonitorProgress() {}

QToolBar* VoiceEdit::GetAppToolBar()
{
    return nullptr;
}
