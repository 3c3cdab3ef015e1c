#pragma once
// The MIDI setup dialog: the host's input and output ports of the instrument, its MIDI channel
// and device number, the pause between bulk messages and how the knobs follow the mouse. It
// shows the host preferences, with the settings store where a preference is not set, and on OK
// writes every value to both stores, selects the ports, hands ports and preferences to the
// console again, switches the knobs' drag mode and marks the document dirty. Cancel writes
// nothing.

#include "dialogform.h"

#include <QUuid>

class IPrefsQuery;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSettings;
class QSpacerItem;
class QVBoxLayout;
class TMIDIProxyInOut;

class SetupDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit SetupDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    // The port list's item data: the port identity of each entry (null for "Not Assigned") and
    // the port name that OK stores for it.
    static constexpr int kPortIdentityRole = Qt::UserRole;
    static constexpr int kPortNameRole = Qt::UserRole + 1;

    QGroupBox* GroupBox;
    QComboBox* DumpIntervalComboBox;
    QComboBox* MIDIInComboBox;
    QLabel* DumpIntervalLabel;
    QLabel* DialMovementLabel;
    QComboBox* MIDIOutComboBox;
    QLabel* DeviceNoLabel;
    QLabel* MIDIInLabel;
    QLabel* MIDIOutRemoteLabel;
    QLabel* MIDIOutLabel;
    QLabel* MIDIInRemotePortLabel;
    QComboBox* DialMovementComboBox;
    QComboBox* DeviceNoComboBox;
    QComboBox* MIDIOutRemoteComboBox;
    QComboBox* MIDIInRemoteComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

public Q_SLOTS:
    virtual void init();
    // Stores the choice of one port list in the preferences and the settings; returns the
    // chosen port's identity (null when none is chosen).
    virtual QUuid ReadMidiComboBox(IPrefsQuery* prefs, QSettings& settings,
                                   TMIDIProxyInOut* ports, bool output, int nameId, int guidId,
                                   const QString& portKey, const QString& guidKey,
                                   QComboBox* combo);
    // Shows the current values, runs the dialog modally and applies them on OK.
    virtual void execute();
    // Fills one port list with the host's ports of the direction and selects the current one.
    virtual void SetupMidiComboBox(IPrefsQuery* prefs, QSettings& settings,
                                   TMIDIProxyInOut* ports, bool output, int nameId, int guidId,
                                   const QString& portKey, const QString& guidKey,
                                   QComboBox* combo);

protected:
    QVBoxLayout* SetupDialogLayout;
    QVBoxLayout* layout28;
    QVBoxLayout* GroupBoxLayout;
    QGridLayout* layout9;
    QHBoxLayout* layout5;
    QSpacerItem* spacer5;
    QHBoxLayout* layout6;
    QSpacerItem* spacer6;
    QHBoxLayout* layout22;
    QSpacerItem* spacer22;
    QHBoxLayout* layout27;
    QSpacerItem* spacer27a;
    QSpacerItem* spacer27b;
    QSpacerItem* spacer27c;

protected Q_SLOTS:
    virtual void languageChange();

public:
    QLabel* MidiChannelLabel = nullptr;          // made by init()
    QHBoxLayout* midichannellayout = nullptr;    // made by init()
    QComboBox* MIDIChannelComboBox = nullptr;    // made by init()

private:
    // Applies every value of the dialog (OK).
    void apply(IMemAPI* console, IPrefsQuery* prefs, TMIDIProxyInOut* ports, QSettings& settings);
};
