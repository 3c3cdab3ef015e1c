/*
 * Builds a fixed dialog by hand: a combo box and three labelled lists in one grid, and below it a
 * row with the check box and the two buttons. The constructor creates the widgets as children of
 * the dialog, nests the layouts and then calls languageChange(), which supplies the texts and
 * entries and so needs all those widgets to exist. execute() runs the form and schedules its
 * deletion, so a form used that way must have been created with new.
 */
#include "voicelistcategory.h"

#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// A labelled list: the centred label above its list, in a vertical layout of the grid.
QVBoxLayout* labelledList(const char* layoutName, QLabel* label, ZListBox* list)
{
    // The layout has no parent yet: the caller must pass it to addLayout(), which takes ownership.
    // The label and the list already belong to the dialog, so the layout just places them.
    auto* layout = new QVBoxLayout;
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setSpacing(6);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addWidget(list);
    return layout;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

VoiceListCategory::VoiceListCategory(QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags)
    : CDialogForm(parent, name, modal, flags)
{
    if (!name)
        setObjectName(QStringLiteral("VoiceListCategory"));

    VoiceListCategoryLayout = new QGridLayout(this);
    VoiceListCategoryLayout->setObjectName(QStringLiteral("VoiceListCategoryLayout"));
    VoiceListCategoryLayout->setContentsMargins(11, 11, 11, 11);
    VoiceListCategoryLayout->setSpacing(6);

    layout12 = new QGridLayout;
    layout12->setObjectName(QStringLiteral("layout12"));
    layout12->setSpacing(6);
    CategoryComboBox = new QComboBox(this);
    CategoryComboBox->setObjectName(QStringLiteral("CategoryComboBox"));
    // The combo box takes column 0 of row 0 and the lists take columns 0 to 2 of row 1, so it sits
    // above the first list.
    layout12->addWidget(CategoryComboBox, 0, 0);

    textLabel1 = makeLabel(this, "textLabel1");
    listBox2 = new ZListBox(this, "listBox2");
    layout9 = labelledList("layout9", textLabel1, listBox2);
    layout12->addLayout(layout9, 1, 0);
    textLabel2 = makeLabel(this, "textLabel2");
    listBox3 = new ZListBox(this, "listBox3");
    layout10 = labelledList("layout10", textLabel2, listBox3);
    layout12->addLayout(layout10, 1, 1);
    textLabel3 = makeLabel(this, "textLabel3");
    listBox4 = new ZListBox(this, "listBox4");
    layout11 = labelledList("layout11", textLabel3, listBox4);
    layout12->addLayout(layout11, 1, 2);
    VoiceListCategoryLayout->addLayout(layout12, 0, 0);

    layout14 = new QHBoxLayout;
    layout14->setObjectName(QStringLiteral("layout14"));
    layout14->setSpacing(6);
    layout13 = new QHBoxLayout;
    layout13->setObjectName(QStringLiteral("layout13"));
    layout13->setSpacing(6);
    // This spacer and the one after the check box both expand, so the check box floats between
    // them and the buttons are pushed to the right.
    layout13->addItem(new QSpacerItem(61, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    MonitorCheckBox = new QCheckBox(this);
    MonitorCheckBox->setObjectName(QStringLiteral("MonitorCheckBox"));
    layout13->addWidget(MonitorCheckBox);
    layout13->addItem(new QSpacerItem(81, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout14->addLayout(layout13);
    layout4 = new QHBoxLayout;
    layout4->setObjectName(QStringLiteral("layout4"));
    layout4->setSpacing(6);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    layout4->addWidget(OKButton);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout4->addWidget(CancelButton);
    layout14->addLayout(layout4);
    VoiceListCategoryLayout->addLayout(layout14, 1, 0);

    // The texts must be in place before the size is worked out, since they feed the minimum size
    // hint. The larger value wins on each axis: a hint of 520 by 300 opens the form at 520 by 352.
    languageChange();
    resize(QSize(492, 352).expandedTo(minimumSizeHint()));

    // Each call puts its second widget right after its first, so the pairs must run in chain
    // order.
    setTabOrder(CategoryComboBox, listBox2);
    setTabOrder(listBox2, listBox3);
    setTabOrder(listBox3, listBox4);
    setTabOrder(listBox4, MonitorCheckBox);
    setTabOrder(MonitorCheckBox, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(OKButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(CancelButton, SIGNAL(clicked()), this, SLOT(reject()));
}

// Clearing before refilling keeps a repeated call from doubling the entries. It also drops the
// current choice: the combo box falls back to its first entry and the lists have no current row.
void VoiceListCategory::languageChange()
{
    setWindowTitle(tr("Voice List"));
    CategoryComboBox->clear();
    CategoryComboBox->addItems({tr("Category"), tr("Bank")});
    textLabel1->setText(tr("Bank"));
    listBox2->clear();
    listBox2->addItems({tr("NORMAL PRESET1"), tr("NORMAL PRESET2"), tr("NORMAL PRESET3"),
                        tr("NORMAL PRESET4"), tr("NORMAL PRESET5"), tr("NORMAL PRESET6"),
                        tr("NORMAL USER1"), tr("NORMAL USER2"), tr("GM"), tr("DRUM PRESET"),
                        tr("DRUM USER")});
    textLabel2->setText(tr("Sub Bank"));
    listBox3->clear();
    listBox3->addItems({tr("BANK A"), tr("BANK B"), tr("BANK C"), tr("BANK D"), tr("BANK E"),
                        tr("BANK F"), tr("BANK G"), tr("BANK H")});
    textLabel3->setText(tr("Program Change"));
    listBox4->clear();
    listBox4->addItems({tr("PRE1 A01 FullGrand"), tr("PRE1 A02 Brite Grand"),
                        tr("PRE1 A03 Dark Grand")});
    MonitorCheckBox->setText(tr("Monitor"));
    OKButton->setText(tr("OK"));
    CancelButton->setText(tr("Cancel"));
}

// exec() is modal whatever modal flag the constructor was given. The form may be destroyed while
// that event loop runs; the QPointer is then null and the object is not touched again.
void VoiceListCategory::execute()
{
    const QPointer<VoiceListCategory> self(this);
    exec();
    if (self)
        deleteLater();
}
