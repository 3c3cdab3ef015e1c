#pragma once
// Two expansion boards for the style tests, read from data/styles/PlugIn/ into a board store
// that a block store leads to: board 0 is XPB300-B1 (MSB 63, LSB 0, product 1), board 1 is
// XPB300-B2 (MSB 0x12, LSB 0x34, product 0x56). Each has one display table of its own.

#include "editorblk.h"
#include "midiformat.h"
#include "pluginboardblk.h"

#include <QTest>

struct StyleBoards {
    StyleBoards()
    {
        blocks.InitSet(nullptr, &formats);
        blocks.SetPlugInBoardBlk(&boards);
        boards.MakeList(QStringLiteral(KT_MODEL_FIXTURES "/styles/"), &blocks);
        if (boards.GetPlugInBoardNum() != 2)
            qFatal("the style tests' board folder gave %d boards", boards.GetPlugInBoardNum());
    }
    CMidiFormat formats;
    CEditorBlk blocks;
    CPlugInBoardBlk boards;
};
