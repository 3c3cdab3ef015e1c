#pragma once
// An add-on for tests: its editors come from a table the test fills (every description field and
// flag can be set), its windows are plain widgets with editor extensions whose private state is
// one variant, and every call the shell makes is recorded as a line of text ("initialize",
// "uiEvent 0", "raw 3", "info 3", "create 3", "postInitialize", "execute", "subId 4",
// "ppd_load <text>", ...). Used in-process by the shell's tests and, compiled into loadable
// libraries with the add-on factory symbol, by the discovery tests and the host's run under X.

#include "genericeditorplugin.h"

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <cstring>

class TTestAddOn;

// An editor window of the test add-on.
class TTestEditorWindow : public QWidget, public IEditorExtensions {
public:
    TTestEditorWindow(TTestAddOn* addOn, int windowIndex, const QString& caption);

    HRESULT ppd_save(QVariant* state) override
    {
        if (state)
            *state = privateState;
        return 0;
    }
    HRESULT ppd_load(const QVariant* state) override;
    HRESULT EX_postInitialize(IMemAPI*) override;
    HRESULT EX_execute() override;
    HRESULT EX_module(IGenericEditorPluginInterface** addOn) override;

    TTestAddOn* addOn;
    int windowIndex;
    QVariant privateState;
};

class TTestAddOn final : public IGenericEditorPluginInterface {
public:
    // One editor: its description (copied into every description handed out) and what its
    // window looks like.
    struct Editor {
        QUuid module;               // null: the add-on's module
        QString menuPath;           // empty: no menu item
        QString name = QStringLiteral("Editor");
        QString accel;
        uint16_t menuOrder = 2100;
        uint16_t itemOrder = 2100;
        uint8_t flags = TGP_Information::infoSingleInstance;
        uint8_t flags2 = 0;
        int subId = 0;
        int windowIndex = 0;
        int menuId = -1;
        int itemId = -1;
        QString windowControl;
        QSize size = QSize(240, 160);
        bool fixedSize = false;
        bool ownFont = false;       // a label inside with a 9-point font of its own
        bool noWindow = false;      // GP_create returns null
        bool noDescription = false; // GP_inforamtion returns null
        // The raw description differs from the plain one in its sub-id (sub-id + 1000), so that
        // a test sees which one the shell asked for.
        bool rawDiffers = false;
    };

    explicit TTestAddOn(const QUuid& module) : m_module(module) {}

    QUuid module() const { return m_module; }
    QList<Editor> editors;
    QStringList calls;
    // A count other than the table's, as a broken add-on reports it.
    std::optional<int> reportedEditorCount;
    // Runs inside a run-once window's execute, as a modal dialog's loop runs there.
    std::function<void(QWidget* window)> whileExecuting;
    // Records a call; with KT_TEST_ADDON_TRACE set it is also printed to stderr as
    // "test add-on: <call>", for runs of the host program that watch its output.
    void record(const QString& call)
    {
        calls << call;
        static const bool trace = qEnvironmentVariableIsSet("KT_TEST_ADDON_TRACE");
        if (trace) {
            std::fprintf(stderr, "test add-on: %s\n", qPrintable(call));
            std::fflush(stderr);
        }
    }
    IMemAPI* console = nullptr;
    IClientServices* services = nullptr;
    // Descriptions handed out and not yet handed back.
    int outstandingDescriptions = 0;
    QList<QWidget*> created;
    // Runs inside every ppd_load, after the state was taken.
    std::function<void()> onPrivateStateLoaded;
    // Called when the last reference goes, just before the object is deleted.
    std::function<void()> destroyed;

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return static_cast<HRESULT>(0x80000004u);
        if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IGenericEditorPluginInterface)) {
            AddRef();
            *out = static_cast<IGenericEditorPluginInterface*>(this);
            return 0;
        }
        *out = nullptr;
        return static_cast<HRESULT>(0x80000004u);
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GP_initialize(IMemAPI* memapi, IClientServices* clientServices) override
    {
        console = memapi;
        services = clientServices;
        record(QStringLiteral("initialize"));
        return 0;
    }
    HRESULT GP_terminate() override
    {
        record(QStringLiteral("terminate"));
        return 0;
    }
    HRESULT GP_uiEvent(unsigned int code) override
    {
        record(QStringLiteral("uiEvent %1").arg(code));
        return 0;
    }
    int GP_editorCount(long* err) override
    {
        if (err)
            *err = 0;
        return reportedEditorCount ? *reportedEditorCount : int(editors.size());
    }
    TGP_Information* GP_inforamtion(int id, long* err) override { return describe(id, err, false); }
    TGP_Information* GP_rawInformation(int id, long* err) override { return describe(id, err, true); }
    HRESULT GP_releaseInformation(TGP_Information* info) override
    {
        if (!info)
            return static_cast<HRESULT>(0x80000008u);
        --outstandingDescriptions;
        delete info;
        return 0;
    }
    QWidget* GP_create(int windowIndex, long* err) override
    {
        record(QStringLiteral("create %1").arg(windowIndex));
        const Editor* editor = editorOfWindowIndex(windowIndex);
        if (!editor || editor->noWindow)
            return nullptr;
        auto* window = new TTestEditorWindow(this, windowIndex, editor->name);
        window->resize(editor->size);
        if (editor->fixedSize)
            window->setFixedSize(editor->size);
        if (editor->ownFont) {
            auto* label = new QLabel(QStringLiteral("9 pt"), window);
            label->setObjectName(QStringLiteral("ownFontLabel"));
            QFont font = label->font();
            font.setPointSize(9);
            label->setFont(font);
        }
        created << window;
        return window;
    }
    IEditorExtensions* GP_extension(QWidget* window, long*) override
    {
        return dynamic_cast<TTestEditorWindow*>(window);
    }
    HRESULT GP_selectSubId(QWidget*, int subId) override
    {
        record(QStringLiteral("subId %1").arg(subId));
        return 0;
    }

    // The editor whose window index (or id, when it has none) is the given one.
    const Editor* editorOfWindowIndex(int windowIndex) const
    {
        for (int i = 0; i < editors.size(); ++i) {
            const Editor& editor = editors[i];
            const int index = editor.windowIndex > 0 ? editor.windowIndex : ((i + 1) & 0x3FFF);
            if (index == windowIndex)
                return &editor;
        }
        return nullptr;
    }

private:
    ~TTestAddOn()
    {
        if (destroyed)
            destroyed();
    }

    TGP_Information* describe(int id, long* err, bool raw)
    {
        record(QStringLiteral("%1 %2").arg(raw ? QStringLiteral("raw") : QStringLiteral("info"))
                     .arg(id));
        if (err)
            *err = 0;
        if (id < 1 || id > editors.size() || editors[id - 1].noDescription)
            return nullptr;
        const Editor& editor = editors[id - 1];
        auto* info = new TGP_Information;
        info->module = editor.module.isNull() ? m_module : editor.module;
        info->subId = editor.subId + (raw && editor.rawDiffers ? 1000 : 0);
        info->name = new QString(editor.name);
        if (!editor.accel.isEmpty())
            info->accelerator = new QKeySequence(editor.accel);
        if (!editor.menuPath.isEmpty())
            info->menuPath = new QString(editor.menuPath);
        info->menuOrder = editor.menuOrder;
        info->itemOrder = editor.itemOrder;
        info->flags = editor.flags;
        info->flags2 = editor.flags2;
        // Ten bytes at most: a name of ten characters fills the field without its terminator.
        const QByteArray control = editor.windowControl.toLatin1().left(10);
        std::memcpy(info->windowControl, control.constData(), size_t(control.size()));
        info->windowIndex = editor.windowIndex;
        info->menuId = editor.menuId;
        info->itemId = editor.itemId;
        ++outstandingDescriptions;
        return info;
    }

    QUuid m_module;
    std::atomic<ULONG> m_references{1};
};

inline TTestEditorWindow::TTestEditorWindow(TTestAddOn* addOn, int windowIndex,
                                            const QString& caption)
    : addOn(addOn), windowIndex(windowIndex)
{
    // Closing an editor window deletes it, unless the shell keeps it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setObjectName(QStringLiteral("testEditor%1").arg(windowIndex));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(caption, this));
}

inline HRESULT TTestEditorWindow::ppd_load(const QVariant* state)
{
    privateState = state ? *state : QVariant();
    addOn->record(QStringLiteral("ppd_load %1").arg(privateState.toString()));
    if (addOn->onPrivateStateLoaded)
        addOn->onPrivateStateLoaded();
    return 0;
}

inline HRESULT TTestEditorWindow::EX_postInitialize(IMemAPI*)
{
    addOn->record(QStringLiteral("postInitialize"));
    return 0;
}

inline HRESULT TTestEditorWindow::EX_execute()
{
    addOn->record(QStringLiteral("execute %1").arg(windowIndex));
    if (addOn->whileExecuting)
        addOn->whileExecuting(this);
    return 0;
}

inline HRESULT TTestEditorWindow::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out)
        return static_cast<HRESULT>(0x80000008u);
    *out = addOn;
    return 0;
}
