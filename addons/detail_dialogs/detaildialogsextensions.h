#pragma once
// The detail window: a detail form made an editor of the add-on. The template has no
// meta-object of its own (to Qt the window is its form). Its constructor collects the form's
// address labels into the address lookup table, makes the population and slot helpers and
// connects the form's signals to them by name, as far as the form declares them; the shell's
// EX_postInitialize then rewrites the addresses for the voice kind, binds the window on server
// channel 0 and lets the form ask for its set-up. A window of a board's native parameters tells
// the console when it closes.

#include "detaildialogspopulationhelper.h"
#include "detaildialogsslothelper.h"
#include "genericeditorplugin.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"

#include <QCloseEvent>
#include <QLabel>
#include <QList>
#include <QMetaObject>
#include <QPalette>
#include <QString>

#include <memory>

// The form signals the window connects by name: signal, receiver (population or slot helper)
// and slot, as Qt's signal and slot macros write them.
struct TDetailConnection {
    const char* signal;
    bool toSlotHelper;
    const char* slot;
};

inline constexpr TDetailConnection kDetailConnections[] = {
    {"2signalInitialise()", false, "1slotInitialise()"},
    {"2signalRegisterNotifier(QString,bool)", false, "1slotRegisterNotifier(QString,bool)"},
    {"2signalSetEditChannel(int)", false, "1slotSetEditChannel(int)"},
    {"2signalUpdateTabs()", false, "1slotUpdateTabs()"},
    {"2signalArpTypeSelect()", true, "1slotArpTypeSelect()"},
    {"2signalArpSFAssignTypeSelect(int)", true, "1slotArpSFAssignTypeSelect(int)"},
    {"2signalWaveTypeSelect(int)", true, "1slotWaveTypeSelect(int)"},
    {"2signalDrumWaveTypeSelect()", true, "1slotDrumWaveTypeSelect()"},
    {"2signalDrumVoiceSelect()", true, "1slotDrumVoiceSelect()"},
};

// The board key of a native-parameter window: the first nine characters of its name.
inline constexpr int kBoardKeyLength = 9;

template <class T>
class DetailDialogsIEditorExtensions : public T, public IEditorExtensions {
public:
    using EditorType = DetailDialogsPopulationHelper::EditorType;

    // The caption argument is not used: the window shows the form's own caption.
    DetailDialogsIEditorExtensions(IGenericEditorPluginInterface* creator,
                                   IClientServices* clientServices, EditorType editorType,
                                   QWidget* parent, const char* name, const QString& = QString())
        : T(parent, name, false, Qt::WindowFlags()), m_creator(creator),
          m_clientServices(clientServices), m_editorType(editorType)
    {
        this->setAttribute(Qt::WA_DeleteOnClose);
        collectAddressLabels();
        m_slotHelper = std::make_unique<DetailDialogsSlotHelper>(m_clientServices);
        m_populationHelper = std::make_unique<DetailDialogsPopulationHelper>(this);
        m_populationHelper->setAddressLookupTable(&this->addressLookupTable);
        const QMetaObject* meta = this->metaObject();
        for (int row = 0; row < int(std::size(kDetailConnections)); ++row) {
            const TDetailConnection& c = kDetailConnections[row];
            // Looked up first: a signal the form does not declare is no fault of the form.
            const QByteArray signal = QMetaObject::normalizedSignature(c.signal + 1);
            if (meta->indexOfSignal(signal.constData()) < 0)
                continue;
            QObject* receiver = c.toSlotHelper ? static_cast<QObject*>(m_slotHelper.get())
                                               : static_cast<QObject*>(m_populationHelper.get());
            if (QObject::connect(this, c.signal, receiver, c.slot))
                m_connectedRows << row + 1;
        }
    }

    // The helpers go before the form.
    ~DetailDialogsIEditorExtensions() override
    {
        m_populationHelper.reset();
        m_slotHelper.reset();
    }

    IMemAPI* memapi() const override { return m_memAPI; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }

    HRESULT EX_postInitialize(IMemAPI* m) override
    {
        // The same console again, or none: nothing to do (a bound window keeps its console).
        if (m == memapi() || !m)
            return 0;
        m_memAPI = m;
        m_populationHelper->memapi = m;
        m_populationHelper->setEditorType(m_editorType);
        m->MAPI_assignServer(this, 0);
        this->connectMemAPI();
        QPalette palette = this->palette();
        palette.setColor(this->backgroundRole(), QColor(192, 192, 192));
        this->setPalette(palette);
        this->setAutoFillBackground(true);
        m->MAPI_signalSlot("2editBufferLoaded(short, short)", m_populationHelper.get(),
                           "1slotOnEditBufferLoaded(short, short)", true);
        return 0;
    }

    HRESULT EX_execute() override
    {
        this->execute();
        return 0;
    }

    HRESULT EX_module(IGenericEditorPluginInterface** out) override
    {
        constexpr HRESULT kFailure = static_cast<HRESULT>(0x80000008u);
        if (!out)
            return kFailure;
        *out = m_creator;
        return m_creator ? 0 : kFailure;
    }

    EditorType editorType() const { return m_editorType; }
    DetailDialogsPopulationHelper* populationHelper() const { return m_populationHelper.get(); }
    DetailDialogsSlotHelper* slotHelper() const { return m_slotHelper.get(); }
    // The rows of kDetailConnections (from 1) that the form's signals made.
    const QList<int>& connectedRows() const { return m_connectedRows; }

protected:
    // The texts and named addresses stay as the form's construction set them.
    void languageChange() override {}

    void closeEvent(QCloseEvent* event) override
    {
        if (m_editorType == DetailDialogsPopulationHelper::NativeParameters) {
            if (IQuarnVoiceData* data = voiceDataOf(memapi()))
                data->NP_editorClosing(this->objectName().left(kBoardKeyLength));
        }
        // Accepted whatever the type; the dialog's own handling would reject it.
        event->accept();
    }

private:
    // Every label of the window at any depth whose text is a named address, under its object
    // name; an entry already there (the form's init(), an earlier label) is kept.
    void collectAddressLabels()
    {
        for (QLabel* label : this->template findChildren<QLabel*>()) {
            const QString text = label->text();
            if (DetailDialogsPopulationHelper::isAddressText(text))
                this->addressLookupTable.emplace(label->objectName(), text);
        }
    }

    IMemAPI* m_memAPI = nullptr;
    IGenericEditorPluginInterface* m_creator; // not counted
    IClientServices* m_clientServices;        // not counted
    EditorType m_editorType;
    std::unique_ptr<DetailDialogsSlotHelper> m_slotHelper;
    std::unique_ptr<DetailDialogsPopulationHelper> m_populationHelper;
    QList<int> m_connectedRows;
};
