#include "initlink.h"

CinitLink::~CinitLink() = default;
