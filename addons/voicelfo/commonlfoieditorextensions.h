#pragma once
// The LFO add-on's editor window: one of its four forms made an editor of the shell. The template
// has no meta-object of its own (to Qt the window is its form). The form reaches the console only
// through its virtual memapi(), which answers null in the form and the console here once the
// shell's EX_postInitialize has bound the window: server channel 0 for every control of the
// window, then the form's own connectMemAPI().

#include "genericeditorplugin.h"
#include "guidconversion.h"
#include "iclientservices.h"
#include "imemapi.h"
#include "lfoaddon.h"
#include "resultcodes.h"

#include <QWidget>

template <class T>
class CommonLFOIEditorExtensions : public T, public IEditorExtensions {
public:
    // Qt 3's destructive close is a widget attribute here; the shell clears it again for the
    // add-on's kept-alive editors.
    CommonLFOIEditorExtensions(LFOAddOn* module, QWidget* parent, const char* name,
                               Qt::WindowFlags flags, IClientServices* services)
        : T(parent, name, flags), m_clientServices(services), m_module(module)
    {
        this->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Owns none of its pointers.
    ~CommonLFOIEditorExtensions() override = default;

    IMemAPI* memapi() const override { return m_memAPI; }

    // No private state for the shell's saved layout.
    HRESULT ppd_save(QVariant*) override { return KtResult::Ok; }
    HRESULT ppd_load(const QVariant*) override { return KtResult::Ok; }

    HRESULT EX_postInitialize(IMemAPI* console) override
    {
        // The console the window holds already, or none: nothing to bind (a bound window keeps
        // its console rather than being bound to nothing).
        if (console == memapi() || !console)
            return KtResult::Ok;
        m_memAPI = console;
        console->MAPI_assignServer(this, 0);
        // The form's own, not an override's: the controls are bound already.
        this->T::connectMemAPI();
        return KtResult::Ok;
    }

    HRESULT EX_execute() override { return KtResult::NotImplemented; }

    // The add-on that made the window, without a reference.
    HRESULT EX_module(IGenericEditorPluginInterface** out) override
    {
        if (!out)
            return KtResult::Failure;
        *out = m_module;
        return m_module ? KtResult::Ok : KtResult::Failure;
    }

    // Asks the shell for the user LFO window, shown; the common LFO form's user LFO
    // button reaches it through the form's own virtual of the same name.
    virtual void openUserLFOEditor()
    {
        if (!m_clientServices)
            return;
        QWidget* window = nullptr;
        m_clientServices->CS_openEditor(LFOModule::guid, LFOModule::kUserLFOEditor, &window,
                                        nullptr, true);
    }

    IClientServices* clientServices() const { return m_clientServices; }

private:
    IClientServices* m_clientServices; // not counted
    IMemAPI* m_memAPI = nullptr;       // not counted
    LFOAddOn* m_module;                // not counted
};
