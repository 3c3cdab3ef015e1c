#pragma once
// A detail window of any editor id as the add-on builds it and the shell completes it (the
// shell's fonts, then the console), on the real console over a copy of the installed definition
// set whose port reaches the simulated instrument, with fake client services.

#include "appserver.h"
#include "arpeggio.h"
#include "consolerig.h"
#include "ctrlsetdetailform.h"
#include "detaildialogsaddon.h"
#include "detaildialogsextensions.h"
#include "detaildialogsimages.h"
#include "drumkeydetail.h"
#include "eldetail.h"
#include "effectform.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "pluginelementdetail.h"
#include "portamentodetail.h"
#include "quarnimemapiqobject.h"
#include "simplenotifier.h"
#include "simport.h"
#include "userinterfaceserver.h"
#include "xpb300boards.h"

#include <QCoreApplication>

#include <memory>

// Three address bytes (block, block part, parameter).
inline QByteArray addressBytes(int block, int part, int parameter)
{
    QByteArray bytes;
    bytes.append(char(block)).append(char(part)).append(char(parameter));
    return bytes;
}

// What a control is bound to: its parameter's address bytes, or "unbound".
inline QByteArray boundTo(QWidget* widget)
{
    auto* proxy = dynamic_cast<TMemProxy*>(widget);
    if (!proxy || !proxy->memAPIReady() || !proxy->isConnected())
        return QByteArray("unbound");
    return addressBytes(proxy->element, proxy->channel, proxy->param);
}

// The population helper of a window of one of the forms here (null for another window).
inline DetailDialogsPopulationHelper* populationHelperOf(QWidget* window)
{
    DetailDialogsPopulationHelper* helper = nullptr;
    const auto tryForm = [&]<class Form>(Form*) {
        if (auto* wrapped = dynamic_cast<DetailDialogsIEditorExtensions<Form>*>(window))
            helper = wrapped->populationHelper();
    };
    tryForm(static_cast<PortamentoDetail*>(nullptr));
    tryForm(static_cast<InsertionEFA*>(nullptr));
    tryForm(static_cast<InsertionEFB*>(nullptr));
    tryForm(static_cast<Reverb*>(nullptr));
    tryForm(static_cast<Chorus*>(nullptr));
    tryForm(static_cast<PluginElementDetail*>(nullptr));
    tryForm(static_cast<CtrlSet*>(nullptr));
    tryForm(static_cast<CtrlSetComLFO*>(nullptr));
    tryForm(static_cast<ELDetail*>(nullptr));
    tryForm(static_cast<DrumKeyDetail*>(nullptr));
    tryForm(static_cast<Arpeggio*>(nullptr));
    tryForm(static_cast<XPB300B1*>(nullptr));
    tryForm(static_cast<XPB300B2*>(nullptr));
    tryForm(static_cast<XPB300B3*>(nullptr));
    tryForm(static_cast<XPB300B4*>(nullptr));
    tryForm(static_cast<XPB300B5*>(nullptr));
    tryForm(static_cast<XPB300B6*>(nullptr));
    tryForm(static_cast<XPB300B7*>(nullptr));
    return helper;
}

// A widget's row name: its object name, or the form builder's note of it.
inline QString rowName(const QWidget* widget)
{
    return widget->objectName().isEmpty()
        ? widget->property(NS_Forms::kFormRowProperty).toString()
        : widget->objectName();
}

// A notifier that answers a fixed value, bound by hand to one parameter: it stands for values the
// console would not store.
class TFixedNotifier : public CSimpleNotifier {
public:
    TFixedNotifier(short element, short param, short channel) : CSimpleNotifier(nullptr, nullptr)
    {
        setMemAPIaddress(element, param, channel);
    }
    int value = 0;
    int getValue() const override { return value; }
};

namespace Detail = DetailDialogsModule;

struct DetailWindowRig {
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    FakeClientServices services;
    DetailDialogsAddOn* addOn = new DetailDialogsAddOn;
    std::unique_ptr<QWidget> window;
    CDetailForm* form = nullptr;

    // bind false: the window as built, before the shell gives it the console.
    explicit DetailWindowRig(int id, bool bind = true)
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument cannot read the definition set");
        rig.api()->MAPI_associate(&port, &rig.prefs, 0, &services);
        addOn->GP_initialize(rig.api(), &services);
        window.reset(addOn->GP_create(id, nullptr));
        form = qobject_cast<CDetailForm*>(window.get());
        if (!form)
            qFatal("editor %d made no detail form", id);
        applyEditorFonts(window.get());
        if (bind)
            this->bind();
    }
    ~DetailWindowRig()
    {
        window.reset();
        // Refreshes the console's task thread posted refer to the console: nothing more is
        // posted, a post under way ends with the lock, and what is posted is delivered while the
        // console still exists.
        rig.api()->MAPI_closingDown(true);
        rig.api()->MAPI_lock(true);
        rig.api()->MAPI_lock(false);
        QCoreApplication::sendPostedEvents();
        addOn->Release();
        qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
    }
    DetailWindowRig(const DetailWindowRig&) = delete;
    DetailWindowRig& operator=(const DetailWindowRig&) = delete;

    void bind() const
    {
        long err = 0;
        addOn->GP_extension(window.get(), &err)->EX_postInitialize(rig.api());
    }
    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
    QuarnIMemAPIQObject& document() const
    {
        return *qobject_cast<QuarnIMemAPIQObject*>(rig.api()->MAPI_qself());
    }
    DetailDialogsPopulationHelper* helper() const { return populationHelperOf(window.get()); }

    QWidget* member(const QString& row) const
    {
        QWidget* widget = form->widget(row);
        if (!widget)
            qFatal("the window has no %s", qPrintable(row));
        return widget;
    }
    QWidget* member(const char* row) const { return member(QString::fromLatin1(row)); }
    template <class T> T* member(const QString& row) const { return qobject_cast<T*>(member(row)); }
    QWidget* page(const char* name = "tab0") const { return member(name); }

    // The instrument's replies handed to the console as the host does: SysEx without its F0.
    void deliverReplies()
    {
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& reply : out)
                rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1,
                                                 true, false);
        }
    }
};
