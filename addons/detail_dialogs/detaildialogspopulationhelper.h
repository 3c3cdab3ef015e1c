#pragma once
// The binding engine of every detail window. The forms are drawn for the normal voice and say
// through named addresses and labels which parameters they show; this object rewrites the
// addresses for the voice kind the window edits, names the name and address labels from the
// console, fills the pop-ups' value lists, pairs each control with the label above it (the label
// shows exactly while its control does), refreshes all of that when a watched parameter changes,
// a voice is loaded or compare mode changes, and greys the pages in compare mode.
//
// It works on the pages of the tab widgets that are direct children of the form, and on each
// page on the page's direct children; the address rewrite also covers the form's own children.
// GUI thread only. A refresh that is asked for while one runs is dropped, not queued.

#include <QObject>
#include <QPixmap>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class CSimpleNotifier;
class IMemAPI;
class QDialog;
class QLabel;
class QWidget;

class DetailDialogsPopulationHelper : public QObject {
    Q_OBJECT
public:
    // The voice kind of a window: 1 normal voice, 2 board voice, 3 drum voice, 4 a board's
    // native parameters; 0 none.
    enum EditorType { NoEditorType = 0, NormalVoice = 1, PluginVoice = 2, DrumVoice = 3,
                      NativeParameters = 4 };

    // A label of a page: a name label carries the named address (as the lookup table holds it,
    // not rewritten); a plain label only takes part in the pairing.
    struct ParamEntry {
        ParamEntry(const QString& address, bool isNameLabel);
        QString address;
        bool isNameLabel;
    };

    explicit DetailDialogsPopulationHelper(QDialog* form);
    ~DetailDialogsPopulationHelper() override;

    // The window's console; set by the window before setEditorType.
    IMemAPI* memapi = nullptr;

    void setAddressLookupTable(std::map<QString, QString>* table);
    // Nothing for type 0 or without a form or a console; otherwise stores the type and rewrites
    // the named addresses of the form's direct children and of its pages' direct children.
    void setEditorType(EditorType type);
    void setEditorTypeInFrame(QWidget* frame);
    // Board voice: every "Normal" becomes "Plugin", then every "Nrm" "Plg"; drum voice: "Drum"
    // and "Drm"; other types leave the address alone.
    void transformAddress(QString& address) const;
    bool lookupAddressFromName(const QString& name, QString& address) const;

    void generateParamsMap(QWidget* page);
    void generateWidgetMap(QWidget* page);
    void updateParamsMap(QWidget* page);
    void populateCombos(QWidget* page);
    void updateWidgets(QWidget* page);

    EditorType editorType() const { return m_editorType; }
    int editChannel() const { return m_editChannel; }
    bool initialised() const { return m_initialised; }
    // The label a control of the page pairs with (null: none), and a label's entry (null: the
    // label is not in the map).
    QLabel* labelOf(QWidget* page, QWidget* control) const;
    const ParamEntry* entryOf(QWidget* page, QLabel* label) const;
    const std::vector<CSimpleNotifier*>& flushableNotifiers() const { return m_flushableNotifiers; }

    // A label text that names a parameter address: two hexadecimal digits, "k", and later "/k".
    static bool isAddressText(const QString& text);

public Q_SLOTS:
    void slotUpdateTabs();
    void slotInitialise();
    void slotRegisterNotifier(QString sAddr, bool bCanFlush);
    void slotEnterCompareMode(bool bCompare);
    void slotSetEditChannel(int channel);
    void slotOnEditBufferLoaded(short bank, short voice);

private:
    // Every page of every tab widget that is a direct child of the form, in index order.
    QList<QWidget*> pages() const;
    // The channel of an address's name or notifier: the current drum key for a drum key address
    // when the console has voice data; else fallback.
    int channelFor(const QString& address, int fallback) const;

    QDialog* m_form;
    bool m_initialised = false;
    std::map<std::pair<QWidget*, QLabel*>, ParamEntry*> m_paramsMap;
    std::map<std::pair<QWidget*, QWidget*>, QLabel*> m_widgetMap;
    EditorType m_editorType = NoEditorType;
    std::map<QString, QString>* m_addressLookupTable = nullptr;
    int m_updateDepth = 0;
    QPixmap m_faderPixmap;
    int m_editChannel = 0;
    std::vector<CSimpleNotifier*> m_flushableNotifiers; // not owned
};
