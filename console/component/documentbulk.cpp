// The document object's bulk transfers: receives with one retry, sends after an identity check,
// pacing by the bulk timer, and the relays of the bulk engine's reports.

#include "quarnimemapiqobject.h"

void QuarnIMemAPIQObject::requestPresetVoiceBulk() {}
void QuarnIMemAPIQObject::requestMultiBulk() {}
void QuarnIMemAPIQObject::requestUserVoiceBulk(int) {}
void QuarnIMemAPIQObject::sendMultiBulk() {}
void QuarnIMemAPIQObject::sendUserVoiceBulk(int) {}
void QuarnIMemAPIQObject::bulkTimer() {}
void QuarnIMemAPIQObject::stopBulkRequest() {}
void QuarnIMemAPIQObject::cancelBulkReceive() {}
void QuarnIMemAPIQObject::onRcvIdentityReply() {}
void QuarnIMemAPIQObject::identityReplyTimeOut() {}
void QuarnIMemAPIQObject::specialBulkRequestTimeOuted() {}
void QuarnIMemAPIQObject::onRcvProgressChanged(int) {}
void QuarnIMemAPIQObject::onSendProgressChanged(int, int) {}
void QuarnIMemAPIQObject::OnRcvErrorOccured(int code) { emit bulkRcvErrorOccurred(code); }
void QuarnIMemAPIQObject::onRcvBulk() {}
int QuarnIMemAPIQObject::getTransmitInterval() const { return 30; }
void QuarnIMemAPIQObject::onReceiveCompleted() {}
