// A loadable test add-on: the test add-on compiled into a shared library that the shell's add-on
// scan finds. One compile definition picks what the library is:
//   KT_TEST_ADDON_VARIANT_A        an add-on with a "&Test" menu (an editor opened by default
//                                  and a tool window), for the discovery tests and the host
//   KT_TEST_ADDON_VARIANT_B        an add-on of another module with an "&Other" menu
//   KT_TEST_ADDON_VARIANT_NULL     the factory exists and returns null
//   KT_TEST_ADDON_VARIANT_NOFACTORY  a library without the factory symbol
// Besides the factory the library exports hooks through which a test reaches the add-on it made.

#include "testaddon.h"

#include <QThread>

#include <string_view>

#define KT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> s_liveAddOns{0};
std::atomic<int> s_addOnsMade{0};
TTestAddOn* s_lastAddOn = nullptr;
std::atomic<QThread*> s_factoryThread{nullptr};

[[maybe_unused]] TTestAddOn* makeAddOn(const QUuid& module, const QList<TTestAddOn::Editor>& editors)
{
    auto* addOn = new TTestAddOn(module);
    addOn->editors = editors;
    addOn->destroyed = [addOn] {
        if (s_lastAddOn == addOn)
            s_lastAddOn = nullptr;
        --s_liveAddOns;
    };
    ++s_liveAddOns;
    ++s_addOnsMade;
    s_lastAddOn = addOn;
    s_factoryThread = QThread::currentThread();
    return addOn;
}

[[maybe_unused]] TTestAddOn::Editor editor(const QString& menuPath, const QString& name,
                                          uint8_t flags, int windowIndex, QSize size)
{
    TTestAddOn::Editor editor;
    editor.menuPath = menuPath;
    editor.name = name;
    editor.flags = flags;
    editor.windowIndex = windowIndex;
    editor.size = size;
    return editor;
}

} // namespace

#if defined(KT_TEST_ADDON_VARIANT_A)
KT_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    TTestAddOn::Editor first = editor(QStringLiteral("&Test[/]Open Editor A..."),
                                      QStringLiteral("Test Editor A"),
                                      TGP_Information::infoSingleInstance
                                          | TGP_Information::infoOpenByDefault,
                                      1, QSize(320, 200));
    first.accel = QStringLiteral("Ctrl+Shift+A");
    first.menuOrder = 3000;
    first.itemOrder = 1;
    TTestAddOn::Editor tool = editor(QStringLiteral("&Test[/]Tool Window..."),
                                     QStringLiteral("Test Tool Window"),
                                     TGP_Information::infoSingleInstance
                                         | TGP_Information::infoToolWindow
                                         | TGP_Information::infoSeparatorBefore,
                                     2, QSize(200, 120));
    tool.menuOrder = 3000;
    tool.itemOrder = 2;
    return makeAddOn(QUuid(QStringLiteral("{5e0f3a61-2c4b-4d8e-9f17-a3c2b1d0e4a1}")), {first, tool});
}
#elif defined(KT_TEST_ADDON_VARIANT_B)
KT_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    TTestAddOn::Editor only = editor(QStringLiteral("&Other[/]Editor B..."),
                                     QStringLiteral("Test Editor B"),
                                     TGP_Information::infoSingleInstance, 1, QSize(280, 180));
    only.menuOrder = 3100;
    return makeAddOn(QUuid(QStringLiteral("{5e0f3a61-2c4b-4d8e-9f17-a3c2b1d0e4b2}")), {only});
}
#elif defined(KT_TEST_ADDON_VARIANT_NULL)
KT_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    ++s_addOnsMade;
    return nullptr;
}
#elif defined(KT_TEST_ADDON_VARIANT_NOFACTORY)
// Exports the hooks only.
#else
#error "a test add-on variant must be chosen"
#endif

#if !defined(KT_TEST_ADDON_VARIANT_NOFACTORY)
static_assert(std::string_view("kt5_7_pte_factory") == kAddOnFactorySymbol,
              "the factory is exported under the name the shell looks for");
#endif

// The add-on this library made last and that is still alive; null when there is none.
KT_EXPORT TTestAddOn* kt_test_addon_instance()
{
    return s_lastAddOn;
}

// How many add-ons of this library are alive.
KT_EXPORT int kt_test_addon_live()
{
    return s_liveAddOns.load();
}

// The thread on which the factory last made an add-on.
KT_EXPORT QThread* kt_test_addon_factory_thread()
{
    return s_factoryThread.load();
}

// How often the factory was called.
KT_EXPORT int kt_test_addon_made()
{
    return s_addOnsMade.load();
}
