#pragma once
// The main toolbar of the host window: Open, Save, Setup, Transmit and Receive, then the voice
// library's window, Import, Monitor, Edit, Store and Compare, and a label with the current
// library file's name. Other add-ons and the console find it by the dialogs add-on's editor 11
// and address its children by class and object name, so those names are an interface.
//
// CQuarnToolbar makes the common buttons; CVCEToolbar the voice editor's bar; CMPEToolbar a
// multi-part variant that nothing creates. ToolbarIEditorExtensions is the editor the shell
// holds: its slots open editors through the client services or switch the console's monitor
// and compare modes, and it follows the console's file name, dirty state and compare mode.

#include "genericeditorplugin.h"

#include <QToolBar>

#include <span>

class IClientServices;
class QLabel;
class QMainWindow;
class QToolButton;

class CQuarnToolbar : public QToolBar {
    Q_OBJECT
public:
    // With a main window the bar docks at its top. The object name is "CQuarnToolbar" when
    // none is given.
    explicit CQuarnToolbar(QMainWindow* mainWindow, const char* name = nullptr);
    ~CQuarnToolbar() override;

    virtual void CreateButtons() = 0;
    // Connects the buttons' clicked() to the receiver's slots of the same names as the
    // toolbar's editor uses.
    virtual void ConnectSignals(QObject* receiver) = 0;

    // Positions 1 to 5 (Open, Save | Setup | Transmit, Receive) and their separators.
    void CreateCommonButtons();
    void ConnectCommonSignals(QObject* receiver);

public Q_SLOTS:
    virtual void languageChange() {}
    virtual void SetDisplayString(const QString& text);
    virtual void OnDirty(bool) {}

protected:
    // One button of the bar: its member, object name, picture, tooltip, the text it shows while
    // its picture is missing, the receiver's slot its click runs, and its form.
    enum ButtonForm : unsigned {
        Plain = 0,
        Toggle = 0x1,
        StartsDisabled = 0x2,
        SeparatorAfter = 0x4,
    };
    template <class Bar>
    struct ButtonRow {
        QToolButton* Bar::*member;
        const char* objectName;
        const char* picture;
        const char* tooltip;
        const char* text;
        const char* slot;
        unsigned form;
    };

    template <class Bar>
    void createRows(Bar* bar, std::span<const ButtonRow<Bar>> rows)
    {
        for (const ButtonRow<Bar>& row : rows)
            bar->*row.member = addButton(row.objectName, row.picture, row.tooltip, row.text,
                                         row.form);
    }
    template <class Bar>
    void connectRows(Bar* bar, std::span<const ButtonRow<Bar>> rows, QObject* receiver)
    {
        for (const ButtonRow<Bar>& row : rows)
            connectButton(bar->*row.member, receiver, row.slot);
    }

    // A whole bar: the common buttons, a separator, the bar's own rows (Bar::buttonRows()),
    // the document name label and the size rule; and the connections of all its buttons.
    template <class Bar>
    void createBar(Bar* bar)
    {
        CreateCommonButtons();
        addSeparator();
        createRows(bar, Bar::buttonRows());
        finishBar();
    }
    template <class Bar>
    void connectBar(Bar* bar, QObject* receiver)
    {
        ConnectCommonSignals(receiver);
        connectRows(bar, Bar::buttonRows(), receiver);
    }

    QLabel* m_documentNameLabel = nullptr;
    QToolButton* m_openButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_setupButton = nullptr;
    QToolButton* m_transmitButton = nullptr;
    QToolButton* m_receiveButton = nullptr;

private:
    static std::span<const ButtonRow<CQuarnToolbar>> commonRows();
    // The document name label "DocumentNameLabel", then the size rule of every bar.
    void finishBar();
    QToolButton* addButton(const char* objectName, const char* picture, const char* tooltip,
                           const char* text, unsigned form);
    static void connectButton(QToolButton* button, QObject* receiver, const char* slot);
};

class CVCEToolbar : public CQuarnToolbar {
    Q_OBJECT
public:
    explicit CVCEToolbar(QMainWindow* mainWindow, const char* name = nullptr);
    ~CVCEToolbar() override;

    void CreateButtons() override;
    void ConnectSignals(QObject* receiver) override;

public Q_SLOTS:
    void languageChange() override {}

protected:
    QToolButton* m_editButton = nullptr;
    QToolButton* m_monitorButton = nullptr;
    QToolButton* m_importButton = nullptr;
    QToolButton* m_storeButton = nullptr;
    QToolButton* m_compareButton = nullptr;
    QToolButton* m_libraryButton = nullptr;

public:
    // Positions 6 to 11.
    static std::span<const ButtonRow<CVCEToolbar>> buttonRows();
};

// The multi-part editor's bar: the common buttons and the part mixer. Nothing creates it.
class CMPEToolbar : public CQuarnToolbar {
    Q_OBJECT
public:
    explicit CMPEToolbar(QMainWindow* mainWindow, const char* name = nullptr);
    ~CMPEToolbar() override;

    void CreateButtons() override;
    void ConnectSignals(QObject* receiver) override;

protected:
    QToolButton* m_mixerButton = nullptr;

public:
    static std::span<const ButtonRow<CMPEToolbar>> buttonRows();
};

class ToolbarIEditorExtensions : public CVCEToolbar, public IEditorExtensions {
    Q_OBJECT
public:
    ToolbarIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
                             QMainWindow* mainWindow);
    ~ToolbarIEditorExtensions() override;

    // Follows the console's file name, dirty state and compare mode from now on, and takes the
    // monitor, compare and store states it has now. The add-on calls it right after creating
    // the bar; the connections end with the bar.
    void ConnectToConsole(IMemAPI* console);

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* console) override;
    HRESULT EX_execute() override { return 0; }
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;
    virtual IMemAPI* memapi() const { return m_console; }

public Q_SLOTS:
    void launchSetup();
    void launchSave();
    void launchOpen();
    void launchTransmit();
    void launchReceive();
    void launchMixer();
    void launchStore();
    void OnShowEditWindow();
    void OnMonitor();
    void OnImport();
    void OnStore();
    void OnCompare();
    void OnShowLibraryWindow();
    void OnEnterCompareMode(bool on);
    void OnDirty(bool dirty) override;
    // A stored voice or a library received: the dirty mark is read again.
    void OnLibraryChanged();
    // The label is rebuilt from the console: its file name, "Untitled" without one, and "*"
    // while the document is dirty. The argument is not used.
    void SetDisplayString(const QString& text) override;

private:
    void openEditor(const QUuid& module, int id);
    // The first button of the name below the bar; null when there is none.
    QToolButton* buttonNamed(const char* objectName) const;
    // Monitor and compare buttons show the console's modes.
    void showMonitorMode(bool on);

    IMemAPI* m_console = nullptr;
    IGenericEditorPluginInterface* m_addOn; // not counted
    IClientServices* m_services;             // not counted
};
