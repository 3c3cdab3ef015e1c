// The control-surface manager's surface input: keys, encoders and faders of the surface, and
// motor faders that follow parameters changed elsewhere.
// Filled in by the surface-input work; until then every message is ignored.

#include "remotectrlmng.h"

void CRemoteCtrlMng::SetReceiveMsg(unsigned char, unsigned char, unsigned char, bool, unsigned char** changed)
{
    if (changed)
        *changed = nullptr;
}
void CRemoteCtrlMng::GMEModeManagement(unsigned char, unsigned char, unsigned char) {}
void CRemoteCtrlMng::KeyCmdCtrl(unsigned char, unsigned char) {}
void CRemoteCtrlMng::KeyOnCtrl(int) {}
void CRemoteCtrlMng::StatusKeyOnCtrl(int) {}
void CRemoteCtrlMng::StatusMasterKeyOnCtrl() {}
bool CRemoteCtrlMng::SelectedChKeyOnCtrl() const { return false; }
void CRemoteCtrlMng::SoloKeyOnCtrl() {}
void CRemoteCtrlMng::KeyOnAndDisplay(int) {}
void CRemoteCtrlMng::KnobKeyOnCtrl(int) {}
bool CRemoteCtrlMng::ToggleCtrl(int, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::ToggleCtrl(int, FORM_PART_MIXER*) { return false; }
void CRemoteCtrlMng::EncoderCmdCtrl(unsigned char, unsigned char) {}
void CRemoteCtrlMng::AddEncValue(int, bool, int) {}
void CRemoteCtrlMng::ClearEncValue() {}
void CRemoteCtrlMng::EncoderKnobCtrl(int, bool, unsigned char) {}
void CRemoteCtrlMng::FaderCmdCtrl(int, unsigned char, unsigned char) {}
void CRemoteCtrlMng::ChangeFaderParam(unsigned char, int) {}
void CRemoteCtrlMng::UpdateRemoteParam() {}
void CRemoteCtrlMng::ResetFaderValue() {}
bool CRemoteCtrlMng::RenewalFader(int) { return false; }
void CRemoteCtrlMng::RenewalAllFader() {}
bool CRemoteCtrlMng::ChangeParam(_RCPARAM_INFO*) { return true; }
bool CRemoteCtrlMng::FaderRemoteCtrl(_RCPARAM_INFO*) { return false; }
bool CRemoteCtrlMng::EncoderRemoteCtrl(_RCPARAM_INFO*) { return false; }
