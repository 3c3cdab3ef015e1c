#pragma once
// The detail dialogs add-on: the 35 detail editor windows of a voice, opened by other editors
// through the shell with the add-on's module identity and an editor id (no menu item). The id
// fixes the form and the voice kind the window edits. Every window is single-instance and kept
// alive: the shell builds it once, a close hides it.

#include "addonobject.h"
#include "detaildialogspopulationhelper.h"
#include "moduleguids.h"

#include <QString>

#include <span>

class DetailDialogsAddOn;

// One row of the editor table.
struct TDetailEditor {
    // Makes the window of the row's form (the wrapped form), or null while the form is not part
    // of this build.
    using TCreate = QWidget* (*)(DetailDialogsAddOn& addOn, const TDetailEditor& editor, int id);

    int id;
    const char* formClass;
    DetailDialogsPopulationHelper::EditorType type;
    // The record's item text: translated after the voice kind's prefix ("Normal " ...); ids 1 to
    // 4 give "Element %1 detail" untranslated, without prefix.
    const char* itemText;
    // The window's object name; "%1" takes the id.
    const char* windowName;
    uint16_t itemOrder;
    TCreate create;
};

class DetailDialogsAddOn final : public TAddOnObject<DetailDialogsAddOn> {
public:
    static inline const QUuid& guid = DetailDialogsModule::guid;
    static constexpr int kEditorCount = DetailDialogsModule::kEditorCount;

    explicit DetailDialogsAddOn(IUnknown* outer = nullptr,
                                const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                                bool registerFactory = false);

    // The editor table, and the row of an id (null for ids outside 1 to 35).
    static std::span<const TDetailEditor> editors();
    static const TDetailEditor* editorOf(int id);
    // The voice kind of an id: 1 for 1 to 12, 2 for 13 to 20, 3 for 21 to 28, 4 for 29 to 35,
    // else 0.
    static DetailDialogsPopulationHelper::EditorType editorTypeOf(int id);
    // The window name of an id ("Element 3 detail", "Portamento" ...); empty outside 1 to 35.
    static QString windowNameOf(int id);

    // Installs the pictures, keeps the services and applies the dial mode of the user settings.
    HRESULT GP_initialize(IMemAPI* console, IClientServices* services) override;
    HRESULT GP_terminate() override { return 0; }
    HRESULT GP_uiEvent(unsigned int) override { return 0; }
    int GP_editorCount(long* err) override;
    // Null with *err 0x80000003 outside 1 to 35.
    TGP_Information* GP_inforamtion(int id, long* err) override;
    // Null with *err 0 outside 1 to 35 and for a form not part of this build.
    QWidget* GP_create(int id, long* err) override;
    IEditorExtensions* GP_extension(QWidget* window, long* err) override;

    IClientServices* clientServices() const { return m_clientServices; }

private:
    ~DetailDialogsAddOn() override;

    IClientServices* m_clientServices = nullptr; // not counted
};
