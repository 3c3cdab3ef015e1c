#pragma once
// The library window as the add-on makes it (its editor 1), on the real console, with client
// services holding the application popups and scripted message boxes.

#include "VoiceLibrary_addon.h"
#include "fakedialogs.h"
#include "voicelibraryextensions.h"
#include "voicelibraryfixture.h"

#include <QMdiArea>
#include <QTabWidget>

#include <memory>

// The "&File" popup besides the others of TMenuServices.
class TWindowMenuServices : public TMenuServices {
public:
    TWindowMenuServices()
    {
        auto file = std::make_shared<QMenu>();
        for (const int id : {1113, 1114, 1115, 1116})
            file->addAction(QString::number(id))->setData(id);
        popups.insert(1040, file);
    }
};

struct WindowRig : LibraryRig {
    QMdiArea workspace;
    TWindowMenuServices services;
    FakeDialogs dialogs;
    VoiceLibraryAddOn* addOn = new VoiceLibraryAddOn;
    std::unique_ptr<VoiceLibraryIEditorExtensions> window;

    explicit WindowRig(bool connected = true,
                       const std::function<void(const TInstalledBundle&)>& editSet = {})
        : LibraryRig(Set::Installed, editSet)
    {
        console->MAPI_setWorkspace(&workspace);
        console->MAPI_associate(&port, &prefs, 0, &services);
        addOn->GP_initialize(console, &services);
        window = std::make_unique<VoiceLibraryIEditorExtensions>(addOn, &workspace, &services);
        if (connected)
            window->EX_postInitialize(console);
    }
    ~WindowRig()
    {
        window.reset();
        addOn->Release();
    }

    QTabWidget* tabs() const { return window->tabWidget(); }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int index = 0; index < tabs()->count(); ++index)
            texts.append(tabs()->tabText(index));
        return texts;
    }
    // Makes the tab of a bank current; its view.
    IVoiceList* showBank(int bank) const
    {
        IVoiceList* view = window->viewOfBank(bank);
        if (view)
            tabs()->setCurrentWidget(view->listWidget());
        return view;
    }
    // The texts of column 0 of a bank's view, in view order.
    QStringList shownNames(int bank) const
    {
        QStringList names;
        IVoiceList* view = window->viewOfBank(bank);
        if (!view)
            return names;
        auto* widget = qobject_cast<QAbstractItemView*>(view->listWidget());
        for (int row = 0; row < widget->model()->rowCount(); ++row)
            names.append(widget->model()->index(row, 0).data().toString());
        return names;
    }
    QStringList storedNames(int bank, int count) const
    {
        QStringList names;
        for (int voice = 0; voice < count; ++voice)
            names.append(nameOf(bank, voice));
        return names;
    }
    bool enabled(int menuId, int item) const { return services.item(menuId, item)->isEnabled(); }
    bool checked(int menuId, int item) const { return services.item(menuId, item)->isChecked(); }
};
