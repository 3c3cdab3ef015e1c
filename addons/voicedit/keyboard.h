#pragma once
// The 88-key on-screen keyboard, drawn over a keyboard picture: mouse presses and drags play
// keys (keyOn/keyOff with MIDI note numbers) and the keys that are down are highlighted. In
// selection mode it chooses one key of lowKey..highKey instead of playing.

#include <QWidget>

#include <array>

class IMemAPI;
class QRect;

class CKeyboard : public QWidget {
    Q_OBJECT
public:
    // imageName names the background picture in the image registry.
    CKeyboard(QWidget* parent, const char* imageName, const char* name = nullptr);

    // The rectangles of a note's key (inclusive bounds): a black key has only main; a white key
    // has main (its lower part) and upper (narrowed beside the black keys). False for notes
    // outside 21..108.
    static bool GetKeyRectangles(int note, QRect& main, QRect& upper, bool& black);
    // The note under a point; false where there is no key.
    static bool GetKeyFromPos(int x, int y, int& note);
    // "C 3" for note 60; empty below note 24.
    static QString NoteName(int note);
    // Sends a played key to the instrument through the console: status (0x90 note on, 0x80
    // note off) on the MIDI channel of the console's preferences, the note, velocity 100.
    // Nothing without a console or preferences.
    static void sendNote(IMemAPI* console, int status, int note);

    // Moves the note the mouse holds: the old one ends (keyOff, when it sounds), the new one
    // starts (keyOn); -1 ends without starting. force restarts the same note.
    void SetMouseNote(int note, bool force);
    // Marks a note of lowKey..highKey as down, without a signal; it does not sound, so nothing
    // ends it.
    void setKeyDown(int note);
    int mouseNote() const { return m_mouseNote; }
    bool isKeyDown(int note) const { return note >= 0 && note < 128 && m_keyDownCount[note] > 0; }

    bool selectionMode = false;
    int lowKey = 21;
    int highKey = 108;

Q_SIGNALS:
    void keyOn(int note);
    void keyOff(int note);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // What a release does: the held note ends (in selection mode the chosen key stays down).
    void release();

    std::array<int, 128> m_keyDownCount{};
    int m_mouseNote = -1;
    bool m_sounding = false; // keyOn of m_mouseNote was emitted and no keyOff since
};
