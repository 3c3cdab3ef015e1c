/*
 * Builds the widgets and nested layouts that the list selector dialogs have in common and wires OK
 * and Cancel to the dialog's accept and reject. The constructor creates the widgets without texts
 * and then calls languageChange(), which holds all the wording and can run again for another
 * language. The selector list stays empty and the check box unconnected here.
 */
#include "listselectform.h"

#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ListSelectForm::ListSelectForm(QWidget* parent, const char* name, bool modal,
                               Qt::WindowFlags flags, const char* formName, const char* listName,
                               QSize firstSize)
    : CDialogForm(parent, name, modal, flags)
{
    const QString form = QString::fromLatin1(formName);
    if (!name)
        setObjectName(form);

    topLayout = new QVBoxLayout(this);
    topLayout->setObjectName(form + QStringLiteral("Layout"));
    topLayout->setContentsMargins(11, 11, 11, 11);
    topLayout->setSpacing(6);

    layout5 = new QVBoxLayout();
    layout5->setObjectName(QStringLiteral("layout5"));
    layout5->setSpacing(6);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    layout5->addWidget(textLabel1);

    BankCombo = new QComboBox(this);
    BankCombo->setObjectName(QStringLiteral("BankCombo"));
    layout5->addWidget(BankCombo);

    m_list = new ZListBox(this, listName);
    layout5->addWidget(m_list);

    layout4 = new QHBoxLayout();
    layout4->setObjectName(QStringLiteral("layout4"));
    layout4->setSpacing(6);

    MonitorCheck = new QCheckBox(this);
    MonitorCheck->setObjectName(QStringLiteral("MonitorCheck"));
    layout4->addWidget(MonitorCheck);
    layout4->addStretch();

    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    layout4->addWidget(OKButton);

    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout4->addWidget(CancelButton);

    // Both inner layouts were made without a parent; addLayout() hands each to the enclosing one,
    // which then owns it.
    layout5->addLayout(layout4);
    topLayout->addLayout(layout5);

    // Two empty entries must exist first, because languageChange() only renames items 0 and 1 and
    // setItemText() ignores an index that is not there.
    BankCombo->addItems({QString(), QString()});
    // Within a constructor an override in a derived form is not reached, so such a form has to set
    // its own caption.
    ListSelectForm::languageChange();
    resize(firstSize.expandedTo(minimumSizeHint()));

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ListSelectForm::languageChange()
{
    textLabel1->setText(tr("Bank:"));
    BankCombo->setItemText(0, tr("Preset"));
    BankCombo->setItemText(1, tr("User"));
    MonitorCheck->setText(tr("Monitor"));
    OKButton->setText(tr("OK"));
    CancelButton->setText(tr("Cancel"));
}
