/*
 * Ties the rows of a list to one console parameter. execute() settles the channel, reads the value
 * and its range, and fills the list through updateList(). From then on a row change runs through
 * selectVoice() and updateFromList() to setWaveValue(). parameter() looks the parameter up afresh
 * for each access from memAddr() and m_channel, so the channel must be right before anything is
 * read or written.
 */
#include "waveselectdialog.h"

#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "listselectparameter.h"
#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A wave parameter whose maximum is this lists its waves up to one less.
constexpr int kExcludedTopWave = 1024;

} // namespace

WaveSelectDialog::WaveSelectDialog(QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : ListSelectForm(parent, name, modal, flags, "WaveSelectDialog", "WaveListBox",
                     QSize(263, 344)),
      WaveListBox(selectorList())
{
    // Virtual calls made during construction do not reach a derived class, so a wrapper's own
    // memAddr() cannot be used yet; the first lookup belongs in execute().
    languageChange();
    connect(WaveListBox, &QListWidget::currentRowChanged, this, &WaveSelectDialog::selectVoice);
    connect(MonitorCheck, &QCheckBox::stateChanged, this, &WaveSelectDialog::selectVoice);
    init();
}

void WaveSelectDialog::init()
{
    m_normalElement = 0;
}

void WaveSelectDialog::languageChange()
{
    ListSelectForm::languageChange();
    setWindowTitle(tr("Wave Select"));
}

void WaveSelectDialog::setNormalElement(int n)
{
    if (n < 1 || n > 4)
        return;
    m_normalElement = n;
    m_channel = n - 1;
}

std::optional<ListSelectParameter> WaveSelectDialog::parameter() const
{
    return ListSelectParameter::find(memapi(), memAddr(), m_channel);
}

void WaveSelectDialog::getWaveValue(int& value, int& minVal, int& maxVal)
{
    if (const auto edited = parameter())
        edited->read(value, minVal, maxVal);
}

void WaveSelectDialog::setWaveValue(int value)
{
    if (const auto edited = parameter())
        edited->write(value);
}

void WaveSelectDialog::updateList(int waveType)
{
    if (!memapi() || !WaveListBox)
        return;
    WaveListBox->clear();
    // The limits come from execute(); until it has read them both are 0.
    if (const auto edited = parameter())
        edited->appendDisplayTexts(WaveListBox, m_minimum, m_maximum);
    ListSelectRows::setCurrentQuietly(WaveListBox, ListSelectRows::rowOf(WaveListBox, waveType));
    updateFromList();
}

// The two connected signals pass a row or a check state. Either number is ignored, and the value
// is taken from the list itself.
void WaveSelectDialog::selectVoice(int)
{
    updateFromList();
}

void WaveSelectDialog::updateFromList()
{
    if (const std::optional<int> value = ListSelectRows::currentValue(WaveListBox))
        setWaveValue(*value);
}

void WaveSelectDialog::execute()
{
    const QPointer<WaveSelectDialog> self(this);
    if (IMemAPI* console = memapi()) {
        if (m_normalElement > 0) {
            m_channel = m_normalElement - 1;
            console->MAPI_assignServer(this, m_channel);
        } else {
            IQuarnVoiceData* voiceData = voiceDataOf(console);
            m_channel = voiceData ? voiceData->getCurrDrumKeyChannel() : -1;
        }
        if (parameter()) {
            int value = 0;
            getWaveValue(value, m_minimum, m_maximum);
            // Must be kept before updateList() runs, because that call already writes to the
            // parameter and reject() needs the earlier value.
            m_valueAtOpening = value;
            // A maximum of 1024 becomes 1023; any other maximum stays as read.
            if (m_maximum == kExcludedTopWave)
                m_maximum = kExcludedTopWave - 1;
            updateList(value);
        }
        MonitorCheck->hide();
    }
    textLabel1->hide();
    BankCombo->hide();
    layout5->removeWidget(textLabel1);
    layout5->removeWidget(BankCombo);

    exec();
    if (self)
        deleteLater();
}

void WaveSelectDialog::accept()
{
    updateFromList();
    QDialog::accept();
}

// Escape and closing the window also arrive here, so they undo the browsing just as Cancel does.
void WaveSelectDialog::reject()
{
    if (m_valueAtOpening)
        setWaveValue(*m_valueAtOpening);
    QDialog::reject();
}
