#pragma once
// The import dialog: opens a voice file of this editor or of an earlier model through the
// console, shows its banks and voices, auditions a voice through the add-on's monitor voice, and
// offers its voices to drags into the library and to the library's Copy command.
//
// The console opens, converts and holds the file; the dialog owns the handle from the open until
// it opens another file or goes. Before it closes a file it forgets it everywhere it is named:
// the drag registry, a monitor voice of the console that names it, and the add-on's copy target
// when that is this dialog's list.
//
// The bank list leaves out the banks whose name contains "Plug-in"; each dialog keeps its own map
// from a position in the bank list to the bank, and its voice list, its items and its drags carry
// the bank itself.
//
// GUI thread only.

#include "iquarnvoicedata.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class IMemAPI;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VoiceLibraryAddOn;
class ZListView;

class ImportDialog : public QWidget {
    Q_OBJECT
public:
    using ImportFile = void*; // the console's handle of an import file

    explicit ImportDialog(QWidget* parent = nullptr, const char* name = nullptr,
                          Qt::WindowFlags flags = {});
    ~ImportDialog() override;

    virtual IQuarnVoiceData* voiceData();
    virtual IMemAPI* memapi() const { return nullptr; }
    virtual VoiceLibraryAddOn* GetOwnerModule() { return nullptr; }

    ImportFile importFile() const { return m_importFile; }
    // The bank shown at each position of the bank list.
    const QList<int>& bankMap() const { return m_bankMap; }
    ZListView* voiceList() const { return ImportVoicesList; }

    QLabel* textLabel1;
    QLabel* FilenameLabel;
    QPushButton* OpenButton;
    QLabel* textLabel2;
    QComboBox* ImportBankList;
    QCheckBox* MonitorCheck;
    QPushButton* CloseButton;
    ZListView* ImportVoicesList = nullptr;

public Q_SLOTS:
    virtual void monitorChanged(int state);
    virtual void updateLists();
    virtual void openFile();
    virtual void bankChanged(int position);
    virtual void setMonitorVoice(int bank, int voice, ImportFile file);
    virtual void voiceChanged();
    virtual void languageChange();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Forgets and closes the open file (nothing without one). The editor wrapper calls it
    // before its own part goes, while the add-on can still be told.
    void releaseImportFile();

    QVBoxLayout* ImportDialogLayout;
    QHBoxLayout* layout23;
    QHBoxLayout* layout12;
    QHBoxLayout* layout3;

private:
    void init();
    void clearLists();

    ImportFile m_importFile = nullptr;
    QPointer<QObject> m_fileDocument; // the document object of the console that opened the file
    QList<int> m_bankMap;
};
