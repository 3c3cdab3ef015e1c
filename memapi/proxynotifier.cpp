/*
 * Gives CProxyNotifier its out-of-line destructor and adds nothing else.
 */
#include "proxynotifier.h"

CProxyNotifier::~CProxyNotifier() = default;
