#include "editorblk.h"

CEditorBlk::~CEditorBlk()
{
    DeleteList();
}

void CEditorBlk::InitSet(CPrmCtrl* controller, CMidiFormat* formats)
{
    m_controller = controller;
    m_formats = formats;
}

void CEditorBlk::DeleteList()
{
}
