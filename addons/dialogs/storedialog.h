#pragma once
// The store dialog: stores the voice in the edit buffer into a voice of an editable bank of the
// edit buffer's kind, under the name typed in its name field. The name is ASCII only (a yen sign
// becomes a backslash as it is typed); an empty name is stored as "Untitled".

#include "dialogform.h"

#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class StoreDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit StoreDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});
    ~StoreDialog() override;

    QPushButton* StoreButton;
    QPushButton* CancelButton;
    QGroupBox* groupBox1;
    QLabel* VoiceNameLabel;
    QLabel* MemoryBankLabel;
    QComboBox* MemBankComboBox;
    QLineEdit* cVoiceNameEdit;
    QTreeWidget* cVoiceList;

    virtual void updateVoiceList();

public Q_SLOTS:
    // Fills the bank list and the name, runs the dialog modally and deletes it afterwards (when
    // it still exists).
    virtual void execute();
    virtual void CancelButton_clicked();
    virtual void StoreButton_clicked();
    virtual void MemBankComboBox_activated(int index);
    virtual void OnEditVoiceNameChanged(const QString& name, int iVoiceType);
    virtual void checkInputVoiceName(const QString& name);

Q_SIGNALS:
    void stopBulkTransfer();

protected:
    virtual void init();
    virtual void destroy();

protected Q_SLOTS:
    virtual void languageChange();

private:
    // The console bank of the bank combo box's current entry; -1 when it has none.
    int currentBank() const;

    QList<int> m_bankNumbers;  // the console bank of each entry of MemBankComboBox
    QString m_nameAtOpening;
};
