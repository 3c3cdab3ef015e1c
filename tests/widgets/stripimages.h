#pragma once
// The strip images of the image-control tests now live in the shared test support; this header
// keeps the tests that include it building until they include that one.

#include "controltestsupport.h"

using NS_ControlTests::centreColour;
using NS_ControlTests::colouredStrip;
using NS_ControlTests::shownColour;
