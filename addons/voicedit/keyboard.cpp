#include "keyboard.h"

#include "imageregistry.h"
#include "imemapi.h"
#include "iprefsquery.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

namespace {

// The MIDI channel preference (1 to 16; 16 is channel index 0).
constexpr int kMidiChannelPreference = 519;
constexpr unsigned char kNoteVelocity = 100;
constexpr int kLowestNote = 21;
constexpr int kHighestNote = 108;
constexpr int kWhiteKeyWidth = 10;
constexpr int kTopRow = 2;
constexpr int kBlackKeyBottomRow = 21;
constexpr int kWhiteKeyBottomRow = 33;

struct Semitone {
    bool black;
    int leftWidth;  // how far the black key on the left reaches into a white key, or how far a
    int rightWidth; // black key reaches left and right over its white neighbours
};

constexpr std::array<Semitone, 12> kSemitones = {{
    {false, 0, 4}, // C
    {true, 5, 2},  // C#
    {false, 2, 3}, // D
    {true, 3, 4},  // D#
    {false, 4, 0}, // E
    {false, 0, 4}, // F
    {true, 5, 2},  // F#
    {false, 2, 4}, // G
    {true, 4, 3},  // G#
    {false, 3, 3}, // A
    {true, 3, 4},  // A#
    {false, 4, 0}, // B
}};

bool pointIn(const QRect& rect, int x, int y)
{
    return x >= rect.left() && x <= rect.right() && y >= rect.top() && y <= rect.bottom();
}

} // namespace

CKeyboard::CKeyboard(QWidget* parent, const char* imageName, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFixedSize(520, 33);
    const QPixmap picture = NS_Utilities::CImageRegistry::pixmap(QString::fromLatin1(imageName));
    if (!picture.isNull()) {
        QPalette look = palette();
        look.setBrush(backgroundRole(), QBrush(picture));
        setPalette(look);
        setAutoFillBackground(true);
    }
}

bool CKeyboard::GetKeyRectangles(int note, QRect& main, QRect& upper, bool& black)
{
    if (note < kLowestNote || note > kHighestNote)
        return false;
    const int semitone = note % 12;
    const int octave = note / 12;
    const int whiteIndex = (semitone + (semitone > 4 ? 1 : 0)) / 2;
    const int x = 70 * (octave - 1) - 50 + kWhiteKeyWidth * whiteIndex;
    const Semitone& kind = kSemitones[size_t(semitone)];
    const int left = note == kLowestNote ? 0 : kind.leftWidth;
    const int right = note == kHighestNote ? 0 : kind.rightWidth;
    black = kind.black;
    if (black) {
        main = QRect(QPoint(x + kWhiteKeyWidth - left, kTopRow),
                     QPoint(x + kWhiteKeyWidth - 1 + right, kBlackKeyBottomRow));
        return true;
    }
    main = QRect(QPoint(x, kBlackKeyBottomRow + 1), QPoint(x + kWhiteKeyWidth - 1, kWhiteKeyBottomRow));
    upper = QRect(QPoint(x + left, kTopRow), QPoint(x + kWhiteKeyWidth - 1 - right, kBlackKeyBottomRow));
    return true;
}

bool CKeyboard::GetKeyFromPos(int x, int y, int& note)
{
    if (y < kTopRow || y > kWhiteKeyBottomRow + 1 || x < 0)
        return false;
    // The twelve notes of the octave under x; a black key never straddles two octaves.
    const int first = 12 * ((x / kWhiteKeyWidth + 5) / 7 + 1);
    for (int candidate = first; candidate < first + 12; ++candidate) {
        QRect main;
        QRect upper;
        bool black = false;
        if (!GetKeyRectangles(candidate, main, upper, black))
            continue;
        if (pointIn(main, x, y) || (!black && pointIn(upper, x, y))) {
            note = candidate;
            return true;
        }
    }
    return false;
}

QString CKeyboard::NoteName(int note)
{
    static const QStringList names = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note < 24)
        return {};
    return names.at((note - 24) % 12) + QLatin1Char(' ') + QString::number((note - 24) / 12);
}

void CKeyboard::SetMouseNote(int note, bool force)
{
    if (note == m_mouseNote && !force)
        return;
    if (selectionMode && (note < lowKey || note > highKey))
        return;
    if (note > 127)
        return;
    if (m_mouseNote != -1) {
        const int ending = m_mouseNote;
        // Only a note that sounds is ended: a key chosen with setKeyDown, or one whose note the
        // release in selection mode ended already, was never started or is over.
        if (m_sounding)
            Q_EMIT keyOff(ending);
        m_sounding = false;
        --m_keyDownCount[size_t(ending)];
        m_mouseNote = -1;
        update();
    }
    if (note < 0)
        return;
    Q_EMIT keyOn(note);
    ++m_keyDownCount[size_t(note)];
    m_mouseNote = note;
    m_sounding = true;
    update();
}

void CKeyboard::setKeyDown(int note)
{
    if (note < lowKey || note > highKey || note < 0 || note > 127)
        return;
    ++m_keyDownCount[size_t(note)];
    m_mouseNote = note;
    m_sounding = false;
    update();
}

void CKeyboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor down(0, 255, 255);
    for (int note = 0; note < 128; ++note) {
        QRect main;
        QRect upper;
        bool black = false;
        if (m_keyDownCount[size_t(note)] <= 0 || !GetKeyRectangles(note, main, upper, black))
            continue;
        painter.fillRect(main, down);
        if (!black)
            painter.fillRect(upper, down);
    }
}

void CKeyboard::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    int note = -1;
    if (GetKeyFromPos(at.x(), at.y(), note))
        SetMouseNote(note, true);
}

void CKeyboard::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint at = e->position().toPoint();
    int note = -1;
    SetMouseNote(GetKeyFromPos(at.x(), at.y(), note) ? note : -1, false);
}

void CKeyboard::mouseReleaseEvent(QMouseEvent*)
{
    release();
}

// The release of a held key may never come: a modal window or another window takes the mouse,
// the keyboard is hidden, the focus moves away. Then the note ends as the release would end it,
// so that no note is left sounding.
bool CKeyboard::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::FocusOut:
        if (m_sounding)
            release();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void CKeyboard::release()
{
    if (!selectionMode) {
        SetMouseNote(-1, false);
        return;
    }
    // The chosen key stays down and highlighted until another key is pressed; its note ends
    // here, also when the pointer left the keys, and only when it sounds.
    if (m_sounding && m_mouseNote != -1) {
        m_sounding = false;
        Q_EMIT keyOff(m_mouseNote);
    }
}

void CKeyboard::sendNote(IMemAPI* console, int status, int note)
{
    IPrefsQuery* prefs = console ? console->MAPI_prefs() : nullptr;
    if (!prefs)
        return;
    const int channel = prefs->getProperty(kMidiChannelPreference).toInt();
    const unsigned char bytes[3] = {static_cast<unsigned char>(status | (channel & 15)),
                                    static_cast<unsigned char>(note & 0x7F), kNoteVelocity};
    console->MAPI_writeMIDI(bytes, 3);
}
