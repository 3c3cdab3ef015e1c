#pragma once
// The wrappers that turn the add-on's dialog forms into editors of the add-on: the form built
// as a modal run-once dialog, the console the shell hands over, and the answers to the form's
// questions (which console, how to open the setup dialog, which parameter a selector edits,
// which transmission a progress dialog runs). The subclasses are templates over the form, so
// that each is written once for the form it serves.

#include "dialogform.h"
#include "genericeditorplugin.h"
#include "iclientservices.h"
#include "moduleguids.h"

#include <QString>

#include <memory>

template <class T>
class DialogsIEditorExtensions : public T, public IEditorExtensions {
public:
    DialogsIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
                             QWidget* parent, const char* name)
        : T(parent, name, true, kRunOnceDialogFlags), m_addOn(addOn), m_services(services)
    {
    }

    // The dialogs keep no private data in the saved window layout.
    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }

    HRESULT EX_postInitialize(IMemAPI* console) override
    {
        if (memapi() != console)
            m_console = console;
        return 0;
    }
    // Runs the form's own job (shows it modally and does what it is for).
    HRESULT EX_execute() override
    {
        T::execute();
        return 0;
    }
    HRESULT EX_module(IGenericEditorPluginInterface** out) override
    {
        if (!out)
            return kFailure;
        *out = m_addOn;
        return m_addOn ? 0 : kFailure;
    }

    IMemAPI* memapi() const override { return m_console; }
    // The setup dialog runs as a run-once editor of its own, modally over this one.
    void setupDialog() override
    {
        if (!m_services)
            return;
        QWidget* widget = nullptr;
        m_services->CS_openEditor(DialogsModule::guid, DialogsModule::kSetupDialogEditor, &widget,
                                  nullptr, true);
    }

protected:
    static constexpr HRESULT kFailure = static_cast<HRESULT>(0x80000008u);

private:
    IMemAPI* m_console = nullptr;
    IGenericEditorPluginInterface* m_addOn; // the creating add-on; not counted
    IClientServices* m_services;            // not counted
};

// A list selector (arpeggio types and sub-functions, audition phrases) on the parameter of a
// named address. The form declares memAddr(), queryRange() and caption().
template <class Form>
class TListSelectExtensions : public DialogsIEditorExtensions<Form> {
public:
    TListSelectExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
                          QString namedAddress, bool rangeQuery, QWidget* parent,
                          const char* name, const QString& caption)
        : DialogsIEditorExtensions<Form>(addOn, services, parent, name),
          m_namedAddress(std::move(namedAddress)), m_rangeQuery(rangeQuery), m_caption(caption)
    {
    }

    QString memAddr() override { return m_namedAddress; }
    bool queryRange() override { return m_rangeQuery; }
    QString caption() override { return m_caption; }

private:
    QString m_namedAddress;
    bool m_rangeQuery;
    QString m_caption;
};

// The wave selector on a wave number parameter. The form declares memAddr() const; its creator
// then calls the form's setNormalElement(int) for the element editors' selectors.
template <class Form>
class TWaveListExtensions : public DialogsIEditorExtensions<Form> {
public:
    TWaveListExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
                        QString namedAddress, QWidget* parent, const char* name)
        : DialogsIEditorExtensions<Form>(addOn, services, parent, name),
          m_namedAddress(std::move(namedAddress))
    {
    }

    QString memAddr() const override { return m_namedAddress; }

private:
    QString m_namedAddress;
};

// Starts a transmission on the console; its progress comes through the console's bulk progress.
class ITransmitAction {
public:
    virtual ~ITransmitAction() = default;
    // True when the console was asked to send: its progress will end with 100. False when there
    // was nothing to send; no progress comes then.
    virtual bool Transmit(IMemAPI* console) = 0;
};

// A progress dialog that runs one transmission. The form declares transmit() (connects the
// progress, calls startTransmit() when it has a console and, when that started a transmission,
// runs modally until the end) and startTransmit().
template <class Form>
class TTransmitProgressExtensions : public DialogsIEditorExtensions<Form> {
public:
    // Takes the action.
    TTransmitProgressExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
                                ITransmitAction* action, QWidget* parent, const char* name)
        : DialogsIEditorExtensions<Form>(addOn, services, parent, name), m_action(action)
    {
    }

    HRESULT EX_execute() override
    {
        this->transmit();
        return 0;
    }
    bool startTransmit() override { return m_action && m_action->Transmit(this->memapi()); }

private:
    std::unique_ptr<ITransmitAction> m_action;
};
