// The control-surface manager's display pages and window tree: the page of the current window,
// value and fader displays, the route through the window tree and paging along it.
// Filled in by the display-page work; until then nothing is drawn and no window is found.

#include "remotectrlmng.h"

bool CRemoteCtrlMng::MakeLcdString(int) { return false; }
bool CRemoteCtrlMng::MakeParamNameLcdString(unsigned char*, PARAM_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeParamValueLcdString(unsigned char*, PARAM_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeVariaLowerLcdString(unsigned char*, VARIA_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeConstUpperLcdString(unsigned char*, CONST_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeParamConstLcdString(unsigned char*, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::RedrawLcdPage() { return false; }
bool CRemoteCtrlMng::RefreshLcdValue() { return false; }
void CRemoteCtrlMng::DisplayFaderValue() {}
void CRemoteCtrlMng::DisplayFaderValue(int) {}
bool CRemoteCtrlMng::DispEncoderValue(ENCODER_INFO*, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::DispEncoderValue(ENCODER_INFO*, FORM_PART_MIXER*) { return false; }
bool CRemoteCtrlMng::DispEncoderInitValue(int, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::DispEncoderInitValue(int, FORM_PART_MIXER*) { return false; }
bool CRemoteCtrlMng::ChangeLcdPage() { return false; }
bool CRemoteCtrlMng::ChangeLcdPage(int) { return false; }
void CRemoteCtrlMng::SendMsgBeforeChange(int) {}
void CRemoteCtrlMng::SendMsgAfterChange(int) {}
int CRemoteCtrlMng::GetWindowNumber(const unsigned char*) const { return -1; }
int CRemoteCtrlMng::GetCategorySize(const unsigned char*) const { return -1; }
int CRemoteCtrlMng::GetDispShiftNumber(const unsigned char*) const { return -1; }
bool CRemoteCtrlMng::SearchWindowNumber(const QList<windowTreeStruct>*, const unsigned char*, int&) const { return false; }
bool CRemoteCtrlMng::SearchCategorySize(const QList<windowTreeStruct>*, const unsigned char*, int&) const { return false; }
bool CRemoteCtrlMng::SearchDispShiftNumber(const QList<windowTreeStruct>*, const unsigned char*, int&) const { return false; }
void CRemoteCtrlMng::TreeRouteRestore() {}
int CRemoteCtrlMng::GetCurrentTreeSize() const { return -1; }
