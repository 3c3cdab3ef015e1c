#pragma once
// What the voice library add-on asks of its library window (its editor 1) when a menu command
// acts on the library: the window implements it beside being the editor widget, and the add-on
// finds it by a run-time cast of the open editor.

class QWidget;
class ZVoiceItem;

class IVoiceLibraryWindow {
public:
    // The "&Edit" commands on the first selected voice.
    virtual void OnPaste() = 0;
    virtual void OnInitVoice() = 0;
    virtual ZVoiceItem* getFirstSelVoiceItem() const = 0;
    virtual void OnOpenVoiceEditor(int bank, int voice) = 0;
    // The main toolbar (the dialogs add-on's editor 11), or null when it is not open.
    virtual QWidget* GetAppToolBar() = 0;
    // Hooks the window into the application popups once the saved editors are reopened.
    virtual void connectFromMenu() = 0;

protected:
    ~IVoiceLibraryWindow() = default;
};
