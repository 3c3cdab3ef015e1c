/*
 * Builds the about box and runs it once. The constructor creates the widgets, nests them in
 * layouts and sets the translated texts; execute() then adds what is wanted only for a run, namely
 * the version number, the program picture and the window icon. The nested layouts start without a
 * parent and get one when they are added to the layout above them. The dialog must live on the
 * heap, because execute() ends by scheduling its deletion.
 */
#include "aboutdialog.h"

#include "imageregistry.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// execute() appends this to the translated prefix, so the label reads "KT5/KT7 Voice Editor Ver:
// 2.2.2".
const QLatin1String kVersion("2.2.2");
const QLatin1String kProgramIcon("quarn_KT5_7_PTE_apri__win32-256_icon.png");
const QLatin1String kWindowIcon("quarn_KT5_7_PTE_apri__win16-256_icon.png");
// The form's own name for the icon; the add-on has no picture of that name, so the label stays
// empty until the box runs.
const QLatin1String kFormIcon("quarn_QUARNZTICON32.png");

QLabel* pictureLabel(QWidget* parent, const char* name, const QString& picture, const QSize& size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The picture is stretched to the fixed size set next, so an image of another size or shape
    // cannot change the layout.
    label->setScaledContents(true);
    label->setFixedSize(size);
    label->setPixmap(NS_Utilities::CImageRegistry::pixmap(picture));
    return label;
}

QFrame* line(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// A row with the widget or layout centred between expanding spacers.
QHBoxLayout* centredRow(const char* name)
{
    // Only the leading stretch is added here. The caller adds the content and then a second
    // stretch; without that one the content would sit against the right edge.
    auto* row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    row->addStretch();
    return row;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "AboutDialog", modal, flags)
{
    AboutDialogLayout = new QGridLayout(this);
    AboutDialogLayout->setObjectName(QStringLiteral("AboutDialogLayout"));
    AboutDialogLayout->setContentsMargins(11, 11, 11, 11);
    AboutDialogLayout->setSpacing(6);
    // The layout keeps the dialog at its size hint, so the box grows by itself when execute()
    // lengthens the version text.
    AboutDialogLayout->setSizeConstraint(QLayout::SetFixedSize);

    layout9 = new QVBoxLayout;
    layout9->setObjectName(QStringLiteral("layout9"));

    layout8 = new QHBoxLayout;
    layout8->setObjectName(QStringLiteral("layout8"));
    IconPixmapLabel = pictureLabel(this, "IconPixmapLabel", kFormIcon, QSize(32, 32));
    layout8->addWidget(IconPixmapLabel);
    layout1 = new QVBoxLayout;
    layout1->setObjectName(QStringLiteral("layout1"));
    VersionTextLabel = new QLabel(this);
    VersionTextLabel->setObjectName(QStringLiteral("VersionTextLabel"));
    layout1->addWidget(VersionTextLabel);
    layout8->addLayout(layout1);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setFixedSize(60, 25);
    OKButton->setDefault(true);
    layout8->addWidget(OKButton);
    layout9->addLayout(layout8);

    upperLine = line(this, "upperLine");
    layout9->addWidget(upperLine);

    layout11 = centredRow("layout11");
    layout3 = new QHBoxLayout;
    layout3->setObjectName(QStringLiteral("layout3"));
    SLTPixmapLabel = pictureLabel(this, "SLTPixmapLabel", QStringLiteral("quarn_Slt.png"), QSize(64, 39));
    SLTPixmapLabel_2 =
        pictureLabel(this, "SLTPixmapLabel_2", QStringLiteral("quarn_Slt2.png"), QSize(64, 39));
    layout3->addWidget(SLTPixmapLabel);
    layout3->addWidget(SLTPixmapLabel_2);
    layout11->addLayout(layout3);
    layout11->addStretch();
    layout9->addLayout(layout11);

    lowerLine = line(this, "lowerLine");
    layout9->addWidget(lowerLine);

    layout10 = centredRow("layout10");
    GSLabel = new QLabel(this);
    GSLabel->setObjectName(QStringLiteral("GSLabel"));
    GSLabel->setPixmap(NS_Utilities::CImageRegistry::pixmap(QStringLiteral("quarn_GSRecall.png")));
    layout10->addWidget(GSLabel);
    layout10->addStretch();
    layout9->addLayout(layout10);

    AboutDialogLayout->addLayout(layout9, 0, 0);

    connect(OKButton, SIGNAL(clicked()), this, SLOT(accept()));
    // Needs the labels and the button, so it comes after they are made. It leaves the version
    // label with the prefix alone.
    languageChange();
}

void AboutDialog::execute()
{
    VersionTextLabel->setText(tr("KT5/KT7 Voice Editor Ver: ") + kVersion);
    IconPixmapLabel->setPixmap(NS_Utilities::CImageRegistry::pixmap(kProgramIcon));
    setWindowIcon(NS_Utilities::CImageRegistry::pixmap(kWindowIcon));
    // exec() runs its own event loop, in which the dialog can be destroyed, for example along with
    // its parent. After it only this local pointer may be read until it shows that the object
    // still exists.
    const QPointer<AboutDialog> self(this);
    exec();
    if (self)
        deleteLater();
}

void AboutDialog::languageChange()
{
    setWindowTitle(tr("About"));
    VersionTextLabel->setText(tr("KT5/KT7 Voice Editor Ver: "));
    OKButton->setText(tr("OK"));
    GSLabel->setText(QString());
}
