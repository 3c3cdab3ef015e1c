#pragma once
// The drum key add-on's embedded pictures, decoded into an image registry.

#include "imageregistry.h"

class CDrumKeyImages : public NS_Utilities::CImageRegistry {
public:
    CDrumKeyImages();
};
