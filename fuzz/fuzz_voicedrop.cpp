// A voice drag's data arriving at the bank views: the payload decoded, its source resolved, the
// views' acceptance test and the drop, on a console built once on the installed definition set.
// An input is a route byte, then the data the drag offers. Route bits: 0 the view kind (list or
// icon), 1-3 the view's bank, 4 the drop action (move or copy), 5 whether the data is offered
// after another format, 6 whether the data is shaped. A shaped payload (24 bytes or more, cut
// to 24) carries this process's tag, and its two token fields, taken modulo 3, name nothing, a
// live source (the console, an import file it opened) or a source that went, so that inputs
// reach the drops themselves; an unshaped one is offered as it is.

#include "LibraryDragObjects.h"
#include "fuzzsupport.h"
#include "iquarnvoicedata.h"
#include "quarnimemapi.h"
#include "resultcodes.h"
#include "voicedrag.h"
#include "voicedrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace {

class Owner : public QWidget, public IVoiceListOwner {
public:
    explicit Owner(IMemAPI* console) : m_console(console) {}
    IMemAPI* memapi() const override { return m_console; }
    void OnLibraryChanged(int, int) override {}
    QWidget* ownerWindow() override { return this; }

private:
    IMemAPI* m_console;
};

constexpr int kBanks = 8;

struct Rig {
    IMemAPI* console = nullptr;
    std::unique_ptr<Owner> owner;
    std::array<std::unique_ptr<ZListView>, kBanks> lists;
    std::array<std::unique_ptr<ZIconView>, kBanks> icons;
    void* liveFile = nullptr; // open for the process's life
    std::array<uint32_t, 3> importTokens{};  // none, live, gone
    std::array<uint32_t, 3> consoleTokens{}; // none, live, gone
};

Rig& rig()
{
    static Rig* made = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_voicedrop";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        KtFuzz::useBuildBundle();

        auto* r = new Rig;
        IUnknown* factory = MemAPI_Factory();
        void* object = nullptr;
        if (factory->QueryInterface(kIID_IMemAPI, &object) != KtResult::Ok || !object)
            std::abort();
        r->console = static_cast<IMemAPI*>(object);
        static KtFuzz::NullPort port;
        r->console->MAPI_associate(&port, nullptr, 0, nullptr);
        IQuarnVoiceData* data = voiceDataOf(r->console);
        if (!data)
            std::abort();

        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("import.vxa"));
        if (!static_cast<QuarnIMemAPI*>(r->console)->synthMemory()->saveFile(path))
            std::abort();
        TVoiceDragRegistry& registry = TVoiceDragRegistry::instance();
        r->liveFile = data->loadImportFile(path);
        void* gone = data->loadImportFile(path);
        if (!r->liveFile || !gone)
            std::abort();
        r->importTokens = {0, registry.registerImportFile(r->liveFile, r->console),
                           registry.registerImportFile(gone, r->console)};
        registry.unregisterImportFile(gone);
        data->closeImportFile(gone);
        r->consoleTokens = {0, registry.consoleToken(r->console), r->importTokens[2] + 1000};

        // A fresh library's voices have no names, and a view shows a bank up to its first
        // voice without one.
        for (int bank = 0; bank < kBanks; ++bank) {
            for (int voice = 0; voice < 128; ++voice)
                data->setVoiceName(short(bank), short(voice), QStringLiteral("V%1").arg(voice));
        }
        r->owner = std::make_unique<Owner>(r->console);
        for (int bank = 0; bank < kBanks; ++bank) {
            r->lists[bank] = std::make_unique<ZListView>(r->owner.get(), bank);
            r->icons[bank] = std::make_unique<ZIconView>(r->owner.get(), bank);
            r->lists[bank]->fillBank(*data);
            r->icons[bank]->fillBank(*data);
            // Shown (offscreen), so that the items have places to drop on.
            r->lists[bank]->resize(300, 4000);
            r->icons[bank]->resize(3000, 3000);
            r->lists[bank]->show();
            r->icons[bank]->show();
        }
        return r;
    }();
    return *made;
}

QByteArray shaped(QByteArray payload)
{
    Rig& r = rig();
    payload.resize(TVoiceDragPayload::kSize);
    TVoiceDragPayload p = TVoiceDragPayload::decode(payload);
    p.processTag = TVoiceDragRegistry::instance().processTag();
    p.importToken = r.importTokens[p.importToken % 3];
    p.consoleToken = r.consoleTokens[p.consoleToken % 3];
    return p.encode();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = rig();
    KtFuzz::Input in(data, size);
    const uint8_t route = in.byte();
    const uint8_t target = in.byte();
    QByteArray payload = in.rest();
    if ((route & 0x40) && payload.size() >= TVoiceDragPayload::kSize)
        payload = shaped(payload);

    QMimeData mime;
    if (route & 0x20)
        mime.setData(QStringLiteral("text/plain"), "x");
    mime.setData(QString::fromLatin1(kVoiceDragMimeType), payload);

    const int bank = (route >> 1) & 7;
    QAbstractItemView* view = route & 1 ? static_cast<QAbstractItemView*>(r.icons[bank].get())
                                        : static_cast<QAbstractItemView*>(r.lists[bank].get());
    // The item the drop lands on: one of the first rows, or a point outside every item.
    const QModelIndex index = view->model()->index(target % 40, 0);
    const QPoint at = index.isValid() ? view->visualRect(index).center() : QPoint(-5, -5);
    const Qt::DropAction action = route & 0x10 ? Qt::CopyAction : Qt::MoveAction;

    QDragEnterEvent enter(at, action, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop(at, action, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(action);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    return 0;
}
