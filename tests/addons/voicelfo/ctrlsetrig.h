#pragma once
// A controller-set window of the LFO add-on (editor 2 or 3) as the add-on builds it and the shell
// completes it: the add-on's pictures, fake client services, and the real console on a copy of
// the installed definition set, its MIDI recorded.

#include "appserver.h"
#include "commonlfoieditorextensions.h"
#include "consolerig.h"
#include "drumctrlset.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "lfoaddon.h"
#include "memproxy.h"
#include "pluginctrlset.h"
#include "voicelfoimages.h"

#include <QFont>
#include <QSet>
#include <QStringList>

#include <functional>
#include <type_traits>
#include <memory>

// The add-on's pictures for the life of the object, as the add-on's initialisation installs them.
struct TLFOPictures {
    TLFOPictures() { qInitImages_kt5_7_pte21_editor_voicelfo_addon(); }
    ~TLFOPictures() { qCleanupImages_kt5_7_pte21_editor_voicelfo_addon(); }
    TLFOPictures(const TLFOPictures&) = delete;
    TLFOPictures& operator=(const TLFOPictures&) = delete;
};

// The widgets of a form's focus chain in the order Tab walks them from the first, by row name,
// among those the chain names (others lie between them: the strips, widgets of other kinds).
inline QStringList focusOrder(const CCtrlSetForm& form, const QStringList& chain)
{
    QStringList order;
    QWidget* first = form.member(chain.first());
    QWidget* widget = first;
    do {
        const QVariant row = widget->property(NS_Forms::kFormRowProperty);
        const QString name = row.isValid() ? row.toString() : widget->objectName();
        if (chain.contains(name) && form.member(name) == widget)
            order << name;
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    return order;
}

// The row names of a form's disabled widgets, sorted.
inline QStringList disabledRows(const CCtrlSetForm& form)
{
    QStringList names;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (widget->isEnabled())
            continue;
        const QVariant row = widget->property(NS_Forms::kFormRowProperty);
        names << (row.isValid() ? row.toString() : widget->objectName());
    }
    names.sort();
    return names;
}

template <class Form>
struct CtrlSetRig {
    using TWindow = CommonLFOIEditorExtensions<Form>;

    TLFOPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    LFOAddOn* addOn = new LFOAddOn;
    std::unique_ptr<TWindow> window;

    // before runs with the console before the window is bound; bind false leaves it unbound.
    explicit CtrlSetRig(const std::function<void(CtrlSetRig&)>& before = {}, bool bind = true)
    {
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        addOn->GP_initialize(rig.api(), &services);
        const int id = std::is_same_v<Form, Drum_CtrlSet> ? LFOModule::kDrumControlSetEditor
                                                          : LFOModule::kBoardControlSetEditor;
        window.reset(dynamic_cast<TWindow*>(addOn->GP_create(id, nullptr)));
        if (!window)
            qFatal("the LFO add-on made no controller-set window");
        // As the shell completes a window: its font, then the console.
        window->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        if (before)
            before(*this);
        if (bind)
            window->EX_postInitialize(rig.api());
    }
    ~CtrlSetRig()
    {
        window.reset();
        addOn->Release();
    }
    CtrlSetRig(const CtrlSetRig&) = delete;
    CtrlSetRig& operator=(const CtrlSetRig&) = delete;

    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
    QWidget* member(const QString& name) const { return window->member(name); }
    template <class T> T* member(const QString& name) const { return window->template member<T>(name); }
    TMemProxy* proxy(const QString& name) const { return dynamic_cast<TMemProxy*>(member(name)); }
    // The window's controls: how many, their named addresses, and those not bound or hidden.
    struct TBinding {
        int controls = 0;
        QSet<QString> addresses;
        QStringList unbound;
    };
    TBinding binding() const
    {
        TBinding out;
        for (QWidget* widget : window->template findChildren<QWidget*>()) {
            auto* bound = dynamic_cast<TMemProxy*>(widget);
            if (!bound)
                continue;
            ++out.controls;
            out.addresses << bound->namedAddress();
            if (!bound->memAPIReady() || widget->isHidden())
                out.unbound << bound->namedAddress();
        }
        return out;
    }

    // The console's value of a control's parameter.
    int valueOf(const QString& name) const
    {
        const TMemProxy* bound = proxy(name);
        return rig.api()->MAPI_getIndParam(bound->element, bound->param, bound->channel, false,
                                           nullptr);
    }
};
