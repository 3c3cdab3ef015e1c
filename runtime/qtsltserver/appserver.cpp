#include "appserver.h"
