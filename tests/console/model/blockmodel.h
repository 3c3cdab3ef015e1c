#pragma once
// A controller whose message formats and block store are read from one definition file, with a
// recording port attached as port 0. Only the lists the block store needs are built.

#include "deffixture.h"
#include "editorblk.h"
#include "midiformat.h"
#include "prmctrl.h"
#include "recordingport.h"

#include <QByteArray>

struct BlockModel {
    CPrmCtrl ctrl{nullptr};
    RecordingPort port;

    // Reads `path` into the controller's formats and block store; attaches the port.
    bool load(const QString& path)
    {
        ctrl.SetMIDI(&port, 0);
        if (!ctrl.MidiFormat()->MakeList(path))
            return false;
        blocks().InitSet(&ctrl, ctrl.MidiFormat());
        return blocks().MakeList(path);
    }
    CEditorBlk& blocks() { return *ctrl.EditorBlk(); }
};

// "30 00 01" -> bytes.
inline QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline const unsigned char* uc(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}
